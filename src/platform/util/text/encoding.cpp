/*
 * Moves text between UTF-8, Windows-1252 and UTF-16, and keeps the XML declaration in step with
 * the resulting encoding. One table serves both Windows-1252 directions: it is indexed by byte on
 * the way to UTF-8 and searched by code point on the way back. The XML functions share one finder
 * for the leading declaration, and the byte-order mark decoder uses them after converting UTF-16.
 */
#include "platform/util/text/encoding.h"

#include "platform/util/text/text.h"
#include "platform/util/text/utf8.h"

namespace platform::util {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

int ToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // The position in the table gives the byte: U+20AC is entry 0, so it becomes 0x80.
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] != 0 && kHigh[k] == cp) return 0x80 + k;
  // Unassigned bytes map to the code point of equal value, so 0x81 survives a round trip. U+0080
  // does not qualify, since byte 0x80 belongs to another character.
  if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0) return static_cast<int>(cp);
  return -1;
}

}  // namespace

std::string Utf8ToWin1252(std::string_view s, char fallback) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    bool ok = true;
    // Decode advances i; the loop has no step of its own.
    char32_t cp = utf8::Decode(s, i, &ok);
    int b = ok ? ToByte(cp) : -1;
    out += b < 0 ? fallback : static_cast<char>(b);
  }
  return out;
}

std::string Win1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    char32_t cp = c;
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0) cp = kHigh[c - 0x80];
    utf8::Encode(cp, out);
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    bool ok = true;
    utf8::Decode(s, i, &ok);
    if (!ok) return false;
  }
  return true;
}

// The choice covers the whole text: one malformed sequence makes every byte be read as
// Windows-1252.
std::string AnyToUtf8(std::string_view s) { return IsValidUtf8(s) ? std::string(s) : Win1252ToUtf8(s); }

std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
  auto unidade = [&](size_t i) -> uint32_t {
    auto a = static_cast<unsigned char>(b[i]), c = static_cast<unsigned char>(b[i + 1]);
    return bigEndian ? (a << 8 | c) : (c << 8 | a);
  };
  std::string r;
  r.reserve(b.size() / 2);
  // An odd byte at the end forms no unit and is dropped.
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    uint32_t cp = unidade(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < b.size()) {
      uint32_t baixo = unidade(i + 2);
      if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
        // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        // The extra step then skips the low half.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (baixo - 0xDC00);
        i += 2;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
    utf8::Encode(cp, r);
  }
  return r;
}

std::string DecodeByteOrderMark(std::string_view t) {
  if (t.substr(0, 3) == "\xEF\xBB\xBF") return std::string(t.substr(3));
  if (t.substr(0, 2) == "\xFF\xFE") return RemoverDeclaracaoXML(Utf16ToUtf8(t.substr(2), false));
  if (t.substr(0, 2) == "\xFE\xFF") return RemoverDeclaracaoXML(Utf16ToUtf8(t.substr(2), true));
  return std::string(t);
}

std::string NarrowToWin1252(std::string_view s, char fallback) {
  return Win1252ToUtf8(Utf8ToWin1252(s, fallback));
}

namespace {
// The declaration at the start (after blanks and a byte-order mark), or empty.
std::string_view LeadingDeclaration(std::string_view xml, size_t* startOut = nullptr) {
  size_t i = 0;
  if (xml.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < xml.size() && static_cast<unsigned char>(xml[i]) <= 32) ++i;
  if (xml.substr(i, 5) != "<?xml") return {};
  size_t end = xml.find("?>", i);
  if (end == std::string_view::npos) return {};
  // The offset lets the caller also cut the mark and blanks that stood before the declaration.
  if (startOut) *startOut = i;
  return xml.substr(i, end + 2 - i);
}
}  // namespace

bool XmlEhUTF8(std::string_view xml) {
  std::string decl = LowerCase(LeadingDeclaration(xml));
  if (decl.empty()) return false;
  // Spaces around the equals sign are allowed in XML; removing them lets encoding = "UTF-8" match
  // the compact form.
  decl = ReplaceAll(decl, " ", "");
  return decl.find("encoding=\"utf-8\"") != std::string::npos || decl.find("encoding='utf-8'") != std::string::npos;
}

std::string RemoverDeclaracaoXML(std::string_view xml) {
  size_t start = 0;
  std::string_view decl = LeadingDeclaration(xml, &start);
  if (decl.empty()) return std::string(xml);
  return std::string(xml.substr(start + decl.size()));
}

std::string ConverteXMLtoUTF8(std::string_view xml) {
  if (XmlEhUTF8(xml)) return std::string(xml);
  // The old declaration goes first, because it may name another encoding and a document can hold
  // only one.
  return std::string(kDeclaracaoUTF8) + AnyToUtf8(RemoverDeclaracaoXML(xml));
}

}  // namespace platform::util
