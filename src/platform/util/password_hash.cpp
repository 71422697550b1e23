/*
 * Turns a password into a self-describing text and checks a password against such a text. Hashing
 * draws a fresh salt, derives a key and writes iteration count, salt and key after the prefix.
 * Verifying parses those fields, derives again with the stored salt and count, and compares the
 * keys, so values made with different counts stay verifiable side by side.
 */
#include "platform/util/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <optional>

#include "platform/util/crypto.h"
#include "platform/util/exceptions.h"
#include "platform/util/numbers.h"
#include "platform/util/text.h"

namespace platform::util {

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha512$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 64;

std::string Derive(std::string_view password, std::string_view salt, int iterations) {
  std::string key(kKeyBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha512(), static_cast<int>(key.size()),
                        reinterpret_cast<unsigned char*>(key.data())) != 1)
    throw EVAZaException("Falha ao calcular o hash da senha.");
  return key;
}

struct Parsed {
  int iterations;
  std::string salt, key;
};

std::optional<Parsed> Parse(std::string_view stored) {
  if (!StartsStr(kPrefix, stored)) return std::nullopt;
  const std::vector<std::string> parts = Split(stored.substr(kPrefix.size()), '$');
  // Split keeps empty pieces, so a missing or extra '$' changes the count and the text is refused.
  if (parts.size() != 3) return std::nullopt;
  const std::optional<int32_t> it = TryStrToInt(parts[0]);
  if (!it || *it < 1) return std::nullopt;
  try {
    Parsed p{*it, DecodeBase64(parts[1]), DecodeBase64(parts[2])};
    // VerifyPassword compares kKeyBytes from both buffers; a shorter stored key would be read past
    // its end.
    if (p.salt.empty() || p.key.size() != kKeyBytes) return std::nullopt;
    return p;
  } catch (const EVAZaException&) {
    return std::nullopt;
  }
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  const std::string salt = RandomBytes(kSaltBytes);
  return std::string(kPrefix) + std::to_string(iterations) + "$" + EncodeBase64(salt) + "$" +
         EncodeBase64(Derive(password, salt, iterations));
}

bool IsPasswordHash(std::string_view stored) { return Parse(stored).has_value(); }

bool VerifyPassword(std::string_view password, std::string_view stored) {
  const std::optional<Parsed> p = Parse(stored);
  if (!p) return false;
  const std::string key = Derive(password, p->salt, p->iterations);
  // The time CRYPTO_memcmp takes depends on the length compared, not on where the keys first
  // differ.
  return CRYPTO_memcmp(key.data(), p->key.data(), kKeyBytes) == 0;
}

}  // namespace platform::util
