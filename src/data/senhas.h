#pragma once
// Passwords and stored secrets of the issuer.
//
// Login passwords are kept as a salted one-way form (PBKDF2-HMAC-SHA256).
// Certificate and mail passwords are kept encrypted with the installation
// key (platform/db/secrets.h); values stored by earlier versions in the
// keyless substitution form of Criptografar, or in clear, are still read.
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
// The plain value of a stored secret: the encrypted form with the key, the
// earlier substitution form undone, or a value stored in clear as it is.
std::string LeSegredo(const std::string& chaveInstalacao, std::string_view guardado);

}  // namespace data
