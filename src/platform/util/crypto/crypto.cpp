/*
 * Wraps OpenSSL and zlib for digests, Base64, gzip and random bytes, and adds a simple XOR
 * scrambler. The functions keep no state between calls. Failures of the Base64 decoder, zlib and
 * the random generator are raised as EVAZaException. RandomEightDigits draws on RandomBytes.
 */
#include "platform/util/crypto/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include "platform/util/exceptions.h"

namespace platform::util {

std::string SHA1(std::string_view data) {
  unsigned char out[SHA_DIGEST_LENGTH];
  ::SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string SHA256(std::string_view data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string ToHex(std::string_view bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type keeps c >> 4 between 0 and 15; a negative char would index before the table.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string EncodeBase64(std::string_view data) {
  // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8. The zero
  // that EVP_EncodeBlock writes at the end falls on the string's own terminator.
  std::string out(4 * ((data.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) clean += c;
  if (clean.empty()) return {};
  if (clean.size() % 4 != 0) throw EVAZaException("Texto Base64 inválido");
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) throw EVAZaException("Texto Base64 inválido");
  // EVP_DecodeBlock counts padding as decoded zero bytes, so each closing '=' takes one off:
  // "QQ==" yields 3 - 2 = 1 byte.
  size_t pad = 0;
  if (clean.back() == '=') ++pad;
  if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string GZipCompress(std::string_view data) {
  z_stream zs{};
  // Window bits 15, with 16 added to ask zlib for a gzip header and trailer.
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EVAZaException("Falha ao iniciar a compressão gzip");
  // deflateBound makes the buffer large enough for a single Z_FINISH call, which is why a result
  // other than Z_STREAM_END counts as failure.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw EVAZaException("Falha na compressão gzip");
  return out;
}

std::string GZipDecompress(std::string_view data) {
  z_stream zs{};
  // Adding 32 makes zlib detect a gzip or zlib header by itself.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) throw EVAZaException("Falha ao iniciar a descompressão");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
  }
  inflateEnd(&zs);
  // Input that is empty or cut short runs out before the end marker, leaves the loop with
  // Z_BUF_ERROR and is refused here.
  if (rc != Z_STREAM_END) throw EVAZaException("Dados compactados inválidos");
  return out;
}

std::string StrCrypt(std::string_view text, std::string_view key) {
  std::string out(text);
  // Returns early because the modulo below would divide by zero.
  if (key.empty()) return out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  if (n && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw EVAZaException("Falha no gerador de números aleatórios");
  return out;
}

int32_t RandomEightDigits(int32_t avoid) {
  for (;;) {
    const std::string b = RandomBytes(4);
    uint32_t v = 0;
    for (unsigned char c : b) v = (v << 8) | c;
    if (v >= 4200000000u) continue;  // 42 whole rounds of 10^8: an even draw
    const auto n = static_cast<int32_t>(v % 100000000u);
    // Zero is refused even when avoid names another number, so a draw can repeat several times.
    if (n != 0 && n != avoid) return n;
  }
}

}  // namespace platform::util
