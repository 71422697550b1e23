#pragma once
// Passwords and stored secrets of the issuer.
//
// Login passwords are kept as a salted one-way form (PBKDF2-HMAC-SHA256).
// Certificate and mail passwords are kept encrypted with the installation
// key (platform/db/secrets.h); values stored by earlier versions in the
// keyless substitution form of Criptografar, or in clear, are still read.
#include <optional>
#include <string>
#include <string_view>

namespace data {

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 parts).
std::string HashSenha(std::string_view senha);
bool ConfereSenha(std::string_view senha, std::string_view guardada);

// The keyless, self-inverse character substitution of earlier versions: the
// same call stores and recovers a value; characters outside its alphabets are
// dropped. Kept only to read values stored that way.
std::string Criptografar(std::string_view wStri, int criptografa);

// A secret in its stored form, encrypted with the installation key.
std::string GuardaSegredo(const std::string& chaveInstalacao, std::string_view valor);
// Whether a stored value is in the earlier substitution form (all its
// characters from the replacement alphabets) rather than in clear.
bool FormaSubstituida(std::string_view guardado);
// The form a column kept its secrets in before the installation key: the
// certificate and the company's mail passwords in clear, the users' sending
// accounts in the substitution of Criptografar.
enum class TFormaAnterior { Clara, Substituida };

// The plain value of a stored secret: the encrypted form opened with the
// key, or a value of earlier data read in the form its column used then.
// Nothing when it is encrypted under another key (another installation's).
std::optional<std::string> AbreSegredo(const std::string& chaveInstalacao, std::string_view guardado,
                                       TFormaAnterior anterior = TFormaAnterior::Clara);
// As AbreSegredo, empty when it does not open.
std::string LeSegredo(const std::string& chaveInstalacao, std::string_view guardado,
                      TFormaAnterior anterior = TFormaAnterior::Clara);
// What the clerk is told where such a secret is read; `oQue` names it
// ("A senha do certificado").
std::string TextoSegredoIlegivel(std::string_view oQue);

}  // namespace data
