/*
 * Handles two kinds of sensitive text: login passwords, which can only be checked, and other
 * secrets, which can be read back. HashSenha writes a login password with its own salt and
 * iteration count, and ConfereSenha takes both from the stored text to repeat the computation.
 * GuardaSegredo encrypts the other secrets, and AbreSegredo opens them, looking first for the
 * encrypted form, then for the old substitution if the column used it, and otherwise taking the
 * value as clear text. No mutable state is shared; the alphabets are constants built on first use.
 */
#include "data/senhas.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <vector>

#include "platform/db/secrets.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/exceptions.h"

namespace data {

namespace {

// Written into each new hash, so raising it affects only passwords hashed from then on; stored
// rows are checked with the count they carry.
constexpr int kIteracoes = 100000;

std::string Pbkdf2(std::string_view senha, const std::string& sal, int iteracoes) {
  std::string out(32, '\0');
  PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), reinterpret_cast<const unsigned char*>(sal.data()),
                    static_cast<int>(sal.size()), iteracoes, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// Empty parts are kept: "a$$b" gives "a", "" and "b", and an empty text gives one empty part.
// ConfereSenha relies on this when it demands exactly four parts.
std::vector<std::string> Partes(std::string_view s, char sep) {
  std::vector<std::string> r;
  size_t i = 0;
  for (;;) {
    size_t j = s.find(sep, i);
    r.emplace_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return r;
}

// UTF-8 to code points and back (the substitution works on characters).
std::u32string Decode(std::string_view s) {
  std::u32string r;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    int n = 0;
    if (c >= 0xF0) { cp = c & 0x07; n = 3; }
    else if (c >= 0xE0) { cp = c & 0x0F; n = 2; }
    else if (c >= 0xC0) { cp = c & 0x1F; n = 1; }
    ++i;
    // Each continuation byte adds six bits: é is C3 A9, so 0x03 shifted by six and joined with
    // 0x29 gives 0xE9. The size test ends a sequence cut short at the end of the text.
    for (int k = 0; k < n && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    r.push_back(cp);
  }
  return r;
}

std::string Encode(const std::u32string& s) {
  std::string r;
  for (char32_t cp : s) {
    if (cp < 0x80) r.push_back(static_cast<char>(cp));
    else if (cp < 0x800) { r.push_back(static_cast<char>(0xC0 | (cp >> 6))); r.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
    else if (cp < 0x10000) {
      r.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      r.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      r.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      r.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return r;
}

// The two pairs of alphabets; every installation sharing a database uses these.
const std::u32string& Plano1() { static const std::u32string s = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ .,;:-_/()@!\\"; return s; }
// Characters are paired by position, so each replacement alphabet must stay as long as its plain
// one (39 here, 36 in the second pair). No character appears in two alphabets, which is what makes
// the exchange reversible.
const std::u32string& Troca1() { static const std::u32string s = U"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞß¡¢£¤¥¦§¨"; return s; }
const std::u32string& Plano2() { static const std::u32string s = U"abcdefghijklmnopqrstuvwxyz0123456789"; return s; }
const std::u32string& Troca2() { static const std::u32string s = U"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ©ª«¬®"; return s; }

}  // namespace

std::string HashSenha(std::string_view senha) {
  std::string sal = platform::util::RandomBytes(16);
  return "pbkdf2-sha256$" + std::to_string(kIteracoes) + "$" + platform::util::EncodeBase64(sal) + "$" +
         platform::util::EncodeBase64(Pbkdf2(senha, sal, kIteracoes));
}

bool ConfereSenha(std::string_view senha, std::string_view guardada) {
  // Older versions hashed an empty password too: no row lets one in.
  if (senha.empty()) return false;
  // Base64 never contains '$', so a well-formed value splits into exactly four parts: form,
  // iterations, salt and hash.
  auto p = Partes(guardada, '$');
  if (p.size() != 4 || p[0] != "pbkdf2-sha256") return false;
  int it = 0;
  auto res = std::from_chars(p[1].data(), p[1].data() + p[1].size(), it);
  // The upper limit keeps a damaged row from holding the login in an enormous computation.
  if (res.ec != std::errc() || it < 1 || it > 10000000) return false;
  std::string sal, hash;
  try {
    sal = platform::util::DecodeBase64(p[2]);
    hash = platform::util::DecodeBase64(p[3]);
  } catch (const platform::util::EVAZaException&) {
    return false;
  }
  std::string calc = Pbkdf2(senha, sal, it);
  // The sizes must match first because CRYPTO_memcmp reads the same length from both sides; its
  // running time does not reveal where the first difference is.
  return hash.size() == calc.size() && CRYPTO_memcmp(hash.data(), calc.data(), hash.size()) == 0;
}

std::string Criptografar(std::string_view wStri, int criptografa) {
  if (wStri.empty() || criptografa == 0) return {};
  std::u32string s = Decode(wStri);
  size_t b = 0, e = s.size();
  while (b < e && s[b] == U' ') ++b;
  while (e > b && s[e - 1] == U' ') --e;
  size_t n = e - b;
  std::u32string out;
  const std::u32string* pares[4][2] = {{&Plano1(), &Troca1()}, {&Troca1(), &Plano1()},
                                        {&Plano2(), &Troca2()}, {&Troca2(), &Plano2()}};
  for (size_t i = 0; i < n && i < s.size(); ++i) {
    for (auto& par : pares) {
      // The position found in one alphabet selects the character in its partner. "Ab1" becomes
      // "Àáü" (positions 0, 1 and 27), and the same call turns that back into "Ab1". A character
      // found in none of the four is left out.
      size_t k = par[0]->find(s[i]);
      if (k != std::u32string::npos) { out.push_back((*par[1])[k]); break; }
    }
  }
  return Encode(out);
}

std::string GuardaSegredo(const std::string& chaveInstalacao, std::string_view valor) {
  if (valor.empty()) return {};
  return platform::db::EncryptSecret(chaveInstalacao, valor);
}

bool FormaSubstituida(std::string_view guardado) {
  // The substitution turns every character it keeps into one of its
  // replacement alphabets, none of them ASCII; a value typed in clear has at
  // least one character outside them.
  const std::u32string s = Decode(guardado);
  // Without this an empty value would pass the loop below and count as substituted.
  if (s.empty()) return false;
  for (char32_t c : s)
    if (Troca1().find(c) == std::u32string::npos && Troca2().find(c) == std::u32string::npos) return false;
  return true;
}

std::optional<std::string> AbreSegredo(const std::string& chaveInstalacao, std::string_view guardado,
                                       TFormaAnterior anterior) {
  if (guardado.empty()) return std::string();
  // Must come before the older forms, or encrypted text would be handed back as if it were the
  // secret itself.
  if (platform::db::IsEncryptedSecret(guardado)) return platform::db::DecryptSecret(chaveInstalacao, guardado);
  // Only a column that used the substitution is undone: a password typed in
  // clear may well be made of accented letters alone.
  if (anterior == TFormaAnterior::Substituida && FormaSubstituida(guardado)) return Criptografar(guardado, 1);
  return std::string(guardado);  // stored in clear by older data: read as it is
}

std::string LeSegredo(const std::string& chaveInstalacao, std::string_view guardado, TFormaAnterior anterior) {
  // An unreadable secret and an empty one look alike here; a caller that has to tell them apart
  // needs AbreSegredo.
  return AbreSegredo(chaveInstalacao, guardado, anterior).value_or("");
}

std::string TextoSegredoIlegivel(std::string_view oQue) {
  return std::string(oQue) + " foi gravada com a chave de outra instalação e não pôde ser lida.\r"
         "Copie o arquivo " + platform::db::kInstallationKeyFile +
         " da instalação que a gravou para a pasta do sistema, ou informe a senha novamente.";
}

}  // namespace data
