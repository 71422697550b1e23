#pragma once
// Low-level UTF-8 stepping shared by the text and encoding helpers.
#include <string>
#include <string_view>

namespace platform::util::utf8 {

// Length in bytes of the sequence that starts with `c` (1 for a stray byte).
inline size_t SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// Decodes the character at s[i] and advances i; sets `ok` false for a malformed
// sequence, of which only the first byte is consumed and returned.
inline char32_t Decode(std::string_view s, size_t& i, bool* ok = nullptr) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = SeqLen(c);
  auto bad = [&]() { if (ok) *ok = false; ++i; return static_cast<char32_t>(c); };
  if (ok) *ok = true;
  if (c >= 0x80 && n == 1) return bad();
  if (n == 1) { ++i; return c; }
  if (i + n > s.size()) return bad();
  char32_t cp = (n == 2) ? (c & 0x1F) : (n == 3) ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return bad();
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return bad();
  i += n;
  return cp;
}

inline void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace platform::util::utf8
