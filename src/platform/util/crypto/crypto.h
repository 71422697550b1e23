#pragma once
// Digests, Base64, gzip and the reversible scrambler. Inputs and outputs are byte strings.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::util {

std::string SHA1(std::string_view data);     // 20 raw bytes
std::string SHA256(std::string_view data);   // 32 raw bytes
std::string ToHex(std::string_view bytes, bool upper = false);

std::string EncodeBase64(std::string_view data);
// Blanks and line breaks are ignored; raises EVAZaException for a text that is not Base64.
std::string DecodeBase64(std::string_view text);

// gzip member (RFC 1952) of the data.
std::string GZipCompress(std::string_view data);
// Inflates gzip or zlib data; raises EVAZaException for anything else or a damaged stream.
std::string GZipDecompress(std::string_view data);

// Reversible XOR scrambler: applying it twice with the same key gives the text back.
std::string StrCrypt(std::string_view text, std::string_view key);

// Cryptographically random bytes (OpenSSL).
std::string RandomBytes(size_t n);
// A number of up to eight digits drawn evenly from RandomBytes, never 0 nor
// `avoid` (the numeric code of a document's access key).
int32_t RandomEightDigits(int32_t avoid = 0);

}  // namespace platform::util
