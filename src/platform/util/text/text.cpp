/*
 * Implements stateless text helpers over UTF-8 in two styles. Case mapping, accent removal,
 * lengths and padding walk the text by character, with Decode moving the index forward, and keep
 * malformed bytes as they are. Searching, splitting, trimming and entity handling work on bytes,
 * which is sound because ASCII bytes never occur inside a multi-byte UTF-8 character. As a result,
 * SameText and StartsText ignore case on accented letters too, while FindText and the functions
 * built on it ignore it on ASCII letters alone.
 */
#include "platform/util/text/text.h"

#include <charconv>

#include "platform/util/text/utf8.h"

namespace platform::util {

namespace {

bool IsBlank(unsigned char c) { return c <= 32; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

using utf8::Decode;
using utf8::Encode;

// Plain letters for the accented letters of Latin-1 (U+00C0..U+00FF); 0 = keep.
const char* const kPlain[64] = {
    "A", "A", "A", "A", "A", "A", "A", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", nullptr, "O", "U", "U", "U", "U", "Y", nullptr, nullptr,
    "a", "a", "a", "a", "a", "a", "a", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", nullptr, "y"};

// Returns null when the character should stay as it is, which includes the null entries of the
// table.
const char* PlainOf(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0xFF) return kPlain[cp - 0xC0];
  switch (cp) {
    case 0xAA: return "a";   // ª
    case 0xBA: return "o";   // º
    case 0x160: return "S";
    case 0x161: return "s";
    case 0x17D: return "Z";
    case 0x17E: return "z";
    case 0x178: return "Y";
    default: return nullptr;
  }
}

char32_t UpperCp(char32_t cp) {
  if (cp < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(cp)));
  // In Latin-1 the small letters sit 0x20 above the capitals: U+00E9 becomes U+00C9. U+00F7 is the
  // division sign, in the middle of the range, and must be left out.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0x161 || cp == 0x17E) return cp - 1;
  // The capital of U+00FF lies outside Latin-1, so the fixed distance does not apply; LowerCp
  // holds the reverse case.
  if (cp == 0xFF) return 0x178;
  return cp;
}

char32_t LowerCp(char32_t cp) {
  if (cp < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(cp)));
  // U+00D7 is the multiplication sign, and U+00DF has no capital in this range, so both stay
  // unchanged.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  if (cp == 0x160 || cp == 0x17D) return cp + 1;
  if (cp == 0x178) return 0xFF;
  return cp;
}

template <class F>
std::string MapChars(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t cp = Decode(s, i);
    // A well-formed character from U+0080 up takes at least two bytes, so a single consumed byte
    // with such a value is malformed. Encoding it would change the data.
    if (i - start == 1 && cp >= 0x80) {  // stray byte: keep as is
      out += s[start];
      continue;
    }
    Encode(f(cp), out);
  }
  return out;
}

// Compares byte by byte, so accented letters must match exactly; "É" and "é" differ here although
// SameText treats them as equal.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperCase(std::string_view s) { return MapChars(s, UpperCp); }
std::string LowerCase(std::string_view s) { return MapChars(s, LowerCp); }

bool SameText(std::string_view a, std::string_view b) {
  // Each case pair in UpperCp and LowerCp encodes to the same number of bytes, so texts of
  // different size cannot match. StartsText relies on this too when it cuts s at the prefix's byte
  // length.
  if (a.size() != b.size()) return false;
  return LowerCase(a) == LowerCase(b);
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}
bool StartsStr(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }
bool EndsStr(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool ContainsText(std::string_view s, std::string_view sub) { return FindText(s, sub) != std::string::npos; }

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) Decode(s, i);
  return n;
}

// Walks whole characters to find both byte positions, so the cut never splits one. A start past
// the end gives an empty text.
std::string Utf8Copy(std::string_view s, size_t start, size_t count) {
  size_t i = 0, idx = 0;
  while (i < s.size() && idx < start) { Decode(s, i); ++idx; }
  size_t from = i, taken = 0;
  while (i < s.size() && taken < count) { Decode(s, i); ++taken; }
  return std::string(s.substr(from, i - from));
}

std::string PadLeft(std::string_view s, size_t len, char ch) {
  size_t n = Utf8Length(s);
  // Counting characters matters for fixed columns: "áb" is three bytes but two characters, so a
  // width of 4 adds two pads.
  if (n >= len) return Utf8Copy(s, 0, len);
  return std::string(len - n, ch) + std::string(s);
}

std::string PadRight(std::string_view s, size_t len, char ch) {
  size_t n = Utf8Length(s);
  if (n >= len) return Utf8Copy(s, 0, len);
  return std::string(s) + std::string(len - n, ch);
}

std::string OnlyNumber(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

bool IsAllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string TiraAcentos(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t cp = Decode(s, i);
    // The length test keeps a stray byte from being looked up as if it were an accented letter; it
    // is copied through instead.
    const char* plain = (i - start > 1) ? PlainOf(cp) : nullptr;
    if (plain) out += plain;
    else out.append(s.substr(start, i - start));
  }
  return out;
}

// Works in a single pass, so the "&" of an entity just written is not escaped again.
std::string EscapeXml(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Each decoded entity is skipped as a whole, so its result is not decoded again: "&amp;lt;" gives
// "&lt;", not "<".
std::string UnescapeXml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') { out += s[i++]; continue; }
    size_t semi = s.find(';', i);
    // Limits how far apart "&" and ";" may be, so a plain ampersand is not paired with a distant
    // semicolon.
    if (semi == std::string_view::npos || semi - i > 12) { out += s[i++]; continue; }
    std::string_view ent = s.substr(i + 1, semi - i - 1);
    bool done = true;
    if (ent == "lt") out += '<';
    else if (ent == "gt") out += '>';
    else if (ent == "amp") out += '&';
    else if (ent == "quot") out += '"';
    else if (ent == "apos") out += '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      int base = 10;
      std::string_view digits = ent.substr(1);
      if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) { base = 16; digits.remove_prefix(1); }
      uint32_t cp = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, base);
      // The whole reference must be digits of its base: "&#xE9;" reads E9 in base 16, which is
      // 233. Zero, values above 0x10FFFF and malformed numbers leave the text as written.
      if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() && cp > 0 && cp <= 0x10FFFF)
        Encode(cp, out);
      else
        done = false;
    } else {
      done = false;
    }
    if (done) i = semi + 1;
    else out += s[i++];
  }
  return out;
}

namespace {
// Entity names of U+00C0..U+00FF; nullptr for the two signs among the letters.
const char* const kLatinLetterEntities[64] = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   nullptr,  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
    "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
    "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",
    nullptr,  "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
}  // namespace

std::string DecodeLatinLetterEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      // Eight bytes cover "&", six letters and ";". The position found is relative to i, not to
      // the start of s.
      const size_t semi = s.substr(i, 8).find(';');  // the longest name has six letters
      if (semi != std::string_view::npos) {
        const std::string_view name = s.substr(i + 1, semi - 1);
        int found = -1;
        for (int k = 0; k < 64 && found < 0; ++k)
          if (kLatinLetterEntities[k] && name == kLatinLetterEntities[k]) found = k;
        if (found >= 0) {
          // The table follows code point order: "eacute" is entry 41, and 0xC0 + 41 is U+00E9.
          Encode(static_cast<char32_t>(0xC0 + found), out);
          i += semi + 1;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

std::string ChangeLineBreak(std::string_view s, std::string_view newBreak) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += newBreak;
      // Consumes the LF of a CR LF pair, which would otherwise count as a second break.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += newBreak;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string IntToStrZero(int64_t n, int size) {
  if (size <= 0) return {};
  // For 7 and size 4 the text is "00007", cut to "0007". A longer number loses its leading digits:
  // 12345 gives "2345".
  std::string t = std::string(static_cast<size_t>(size), '0') + std::to_string(n);
  return t.substr(t.size() - static_cast<size_t>(size));
}

size_t FindText(std::string_view s, std::string_view sub, size_t from) {
  if (sub.empty()) return from <= s.size() ? from : std::string::npos;
  // Adding on the left avoids the unsigned wrap that s.size() - sub.size() would cause when sub is
  // longer than s.
  for (size_t i = from; i + sub.size() <= s.size(); ++i)
    if (EqualNoCase(s.substr(i, sub.size()), sub)) return i;
  return std::string::npos;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  // An empty search text would match at the same place forever, as i would not move.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t i = 0;
  while (true) {
    size_t p = ignoreCase ? FindText(s, from, i) : s.find(from, i);
    if (p == std::string_view::npos) break;
    out.append(s.substr(i, p - i));
    out.append(to);
    // Continues after the match in the source, so inserted text is not searched: replacing "aa" by
    // "a" in "aaa" gives "aa".
    i = p + from.size();
  }
  out.append(s.substr(i));
  return out;
}

std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  if (from.empty()) return std::string(s);
  size_t p = ignoreCase ? FindText(s, from) : s.find(from);
  if (p == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, p));
  out.append(to);
  out.append(s.substr(p + from.size()));
  return out;
}

std::string RetornarConteudoEntre(std::string_view s, std::string_view start, std::string_view end) {
  size_t a = s.find(start);
  if (a == std::string_view::npos) return {};
  // The end marker is sought after the start marker, so both may be the same text: "|a|" with "|"
  // twice gives "a".
  a += start.size();
  size_t b = s.find(end, a);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(a, b - a));
}

// The result has one piece more than there are separators, with empty pieces kept: "a$$b" gives
// "a", "" and "b", and a trailing separator adds an empty last piece. VerifyPassword's parsing
// depends on this count.
std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    size_t p = s.find(sep, i);
    if (p == std::string_view::npos) { out.emplace_back(s.substr(i)); break; }
    out.emplace_back(s.substr(i, p - i));
    i = p + 1;
  }
  return out;
}

// A ">" outside a tag is kept as text, while a "<" that is never closed drops everything after it.
std::string StripHTML(std::string_view s) {
  std::string out;
  bool inTag = false;
  for (char c : s) {
    if (c == '<') inTag = true;
    else if (c == '>' && inTag) inTag = false;
    else if (!inTag) out += c;
  }
  return out;
}

}  // namespace platform::util
