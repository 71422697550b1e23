/*
 * Encrypts and decrypts short secrets with AES-256-GCM through OpenSSL and finds, creates and
 * stores the key they need. A key text is loaded from the environment or the key file, turned into
 * cipher key bytes by the same helper in both directions, and then used on a value made of the
 * prefix and the Base64 of IV, ciphertext and tag. Encryption reports failure by raising,
 * decryption by returning nothing.
 */
#include "platform/db/secrets.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/util/crypto/crypto.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace platform::db {

namespace {

constexpr std::string_view kPrefix = "enc1:";

// Text that decodes to exactly 32 bytes, as NewInstallationKey produces, is used as it is;
// anything else, including text that is not Base64, goes through SHA256. Changing this rule would
// make values already stored unreadable.
std::string KeyBytes(const std::string& key) {
  try {
    std::string raw = platform::util::DecodeBase64(key);
    if (raw.size() == 32) return raw;
  } catch (const platform::util::EVAZaException&) {
  }
  return platform::util::SHA256(key);
}

struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};


}  // namespace

// Only returns the text; it takes effect once it is saved or put in the environment.
std::string NewInstallationKey() { return platform::util::EncodeBase64(platform::util::RandomBytes(32)); }

std::string LoadInstallationKey(const std::string& programFolder) {
  // The environment wins over the file, but a variable that is set and empty counts as absent.
  if (const char* env = std::getenv(kInstallationKeyEnv); env && *env) return platform::util::Trim(env);
  auto bytes = platform::util::ReadFileBytes(platform::util::PathWithDelim(programFolder) + kInstallationKeyFile);
  // Trimming removes the line break that SaveInstallationKey adds. A missing file gives an empty
  // key, which EncryptSecret refuses and DecryptSecret answers with nothing.
  return bytes ? platform::util::Trim(*bytes) : std::string();
}

bool SaveInstallationKey(const std::string& programFolder, const std::string& key) {
  std::string path = platform::util::PathWithDelim(programFolder) + kInstallationKeyFile;
  if (!platform::util::WriteFileAtomic(path, key + "\n")) return false;
  // The mode is set after the write, so false can also mean that the file was written but its
  // permissions could not be changed.
  return chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0;
}

// For text shorter than the prefix, substr returns what there is, so "enc" compares unequal
// instead of raising.
bool IsEncryptedSecret(std::string_view stored) { return stored.substr(0, kPrefix.size()) == kPrefix; }

std::string EncryptSecret(const std::string& key, std::string_view plain) {
  if (key.empty()) throw platform::util::EVAZaException("Chave da instalação não configurada.");
  std::string k = KeyBytes(key);
  // GCM must not repeat an IV under the same key, so each call draws a new one, and encrypting the
  // same text twice gives different results. Twelve bytes is OpenSSL's default IV length for GCM,
  // so none is set.
  std::string iv = platform::util::RandomBytes(12);
  std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
  std::string out(plain.size() + 16, '\0');
  int len = 0, total = 0;
  unsigned char tag[16];
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char*>(k.data()),
                                 reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1)
    throw platform::util::EVAZaException("Falha ao cifrar o valor.");
  total = len;
  // The tag exists only once the final step has run, so this order matters.
  if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag) != 1)
    throw platform::util::EVAZaException("Falha ao cifrar o valor.");
  total += len;
  out.resize(static_cast<size_t>(total));
  // The IV and tag travel with the ciphertext: a 5-byte secret becomes 12 + 5 + 16 = 33 bytes
  // before Base64.
  return std::string(kPrefix) + platform::util::EncodeBase64(iv + out + std::string(reinterpret_cast<char*>(tag), 16));
}

std::optional<std::string> DecryptSecret(const std::string& key, std::string_view stored) {
  if (key.empty() || !IsEncryptedSecret(stored)) return std::nullopt;
  std::string raw;
  try {
    raw = platform::util::DecodeBase64(stored.substr(kPrefix.size()));
  } catch (const platform::util::EVAZaException&) {
    return std::nullopt;
  }
  // 28 is the IV plus the tag. Exactly 28 bytes is valid and stands for an empty secret, returned
  // as an empty string and not as nullopt.
  if (raw.size() < 28) return std::nullopt;
  std::string k = KeyBytes(key);
  // For 33 bytes the IV is bytes 0 to 11, the ciphertext 12 to 16 and the tag 17 to 32.
  std::string iv = raw.substr(0, 12), tag = raw.substr(raw.size() - 16), ct = raw.substr(12, raw.size() - 28);
  std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
  std::string out(ct.size() + 16, '\0');
  int len = 0, total = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char*>(k.data()),
                                 reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                        reinterpret_cast<const unsigned char*>(ct.data()), static_cast<int>(ct.size())) != 1)
    return std::nullopt;
  total = len;
  // The final step compares the tag. Until it succeeds the decrypted bytes are unverified, so a
  // wrong key or an altered value must end here without returning them.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
    return std::nullopt;
  total += len;
  out.resize(static_cast<size_t>(total));
  return out;
}

}  // namespace platform::db
