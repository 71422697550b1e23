/*
 * Prepares text for XML and turns XML text back into plain text, with small number and search
 * helpers beside it. FiltrarTextoXML escapes on the way out, and ReverterFiltroTextoXML undoes the
 * escaping in one scan, handing numeric references to DecodeHexReference or DecimalReference.
 * ResolverReferencias is a separate, narrower decoder that treats codes as Unicode throughout. The
 * functions share no state, so they can be called in any order.
 */
#include "dfe/xml/filters.h"

#include "platform/util/text/encoding.h"
#include "platform/util/text/text.h"
#include "platform/util/text/utf8.h"
#include "platform/util/brazil/validators.h"

namespace dfe {

namespace u = platform::util;

std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view aTexto, bool RetirarAcentos,
                            bool SubstituirQuebrasLinha, std::string_view QuebraLinha) {
  std::string t = RetirarAcentos ? u::TiraAcentos(aTexto) : std::string(aTexto);
  // Escaping precedes the line break replacement below, so markup passed in QuebraLinha goes into
  // the result unescaped.
  t = u::EscapeXml(u::NarrowToWin1252(t));
  if (RetirarEspacos) {
    std::string c;
    c.reserve(t.size());
    // A space is dropped only when the last kept character is a space: "a   b" becomes "a b". Tabs
    // and line breaks are kept.
    for (char ch : t)
      if (!(ch == ' ' && !c.empty() && c.back() == ' ')) c += ch;
    t.swap(c);
  }
  if (SubstituirQuebrasLinha && !u::Trim(t).empty()) {
    // Breaks are first brought to a single form, so one replacement covers them and a CR LF pair
    // does not yield two.
    t = u::ChangeLineBreak(t, "\n");
    if (QuebraLinha != "\n") t = u::ReplaceAll(t, "\n", QuebraLinha);
  }
  return u::Trim(t);
}

namespace {

// The value 0 to 15 of a hex digit in either case, or -1 for any other character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#x" + digits: the Windows-1252 characters of each pair of hex digits, or
// the digits themselves when they are not hexadecimal.
std::string DecodeHexReference(std::string_view digits) {
  bool valid = !digits.empty();
  for (char c : digits) valid = valid && HexValue(c) >= 0;
  if (!valid) return std::string(digits);
  std::string bytes;
  size_t i = 0;
  // With an odd count the first digit stands alone as a byte, so the rest still pair up: "141"
  // gives the bytes 0x01 and 0x41.
  if (digits.size() % 2 == 1) {
    bytes += static_cast<char>(HexValue(digits[0]));
    i = 1;
  }
  for (; i + 1 < digits.size(); i += 2) bytes += static_cast<char>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1]));
  // Zero bytes are dropped, so "0041" gives just "A".
  std::string clean;
  for (char b : bytes)
    if (b != '\0') clean += b;
  return u::Win1252ToUtf8(clean);
}

// "&#" + decimal digits + ";" at `i`: the character of that code appended to
// `out` (a code below 256 reads as the hex form of the same number does);
// returns the position after the ";", or 0 when no such reference is there.
size_t DecimalReference(std::string_view s, size_t i, std::string& out) {
  if (s.compare(i, 2, "&#") != 0) return 0;
  size_t j = i + 2;
  uint32_t cp = 0;
  // The bound on j - i allows at most 8 digits, so cp stays within 99999999 and cannot overflow.
  for (; j < s.size() && j - i < 10 && s[j] >= '0' && s[j] <= '9'; ++j) cp = cp * 10 + static_cast<uint32_t>(s[j] - '0');
  // Surrogates and codes above 0x10FFFF are refused because they are not characters; nothing has
  // been appended to out at this point.
  if (j == i + 2 || j >= s.size() || s[j] != ';' || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 256) {
    // Code 0 is consumed without output. Code 128 is read as the Windows-1252 byte 0x80, the euro
    // sign, not as U+0080.
    if (cp != 0) out += u::Win1252ToUtf8(std::string(1, static_cast<char>(cp)));
  } else {
    u::utf8::Encode(cp, out);
  }
  return j + 1;
}

}  // namespace

std::string ReverterFiltroTextoXML(std::string_view aTexto) {
  // CDATA content is literal, so this path returns without decoding entities.
  if (aTexto.find("<![CDATA[") != std::string_view::npos) {
    std::string t = u::ReplaceFirst(aTexto, "<![CDATA[", "");
    t = u::ReplaceFirst(t, "]]>", "");
    return u::Trim(t);
  }
  // Without an ampersand there is nothing to decode, and the scan is skipped.
  if (aTexto.find('&') == std::string_view::npos) return u::Trim(aTexto);
  // One left-to-right pass: what a decoded "&amp;" yields is never read again.
  static constexpr struct { std::string_view ent, ch; } kNamed[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out;
  out.reserve(aTexto.size());
  for (size_t i = 0; i < aTexto.size();) {
    if (aTexto[i] != '&') {
      out += aTexto[i++];
      continue;
    }
    bool done = false;
    for (const auto& n : kNamed) {
      if (aTexto.compare(i, n.ent.size(), n.ent) == 0) {
        out += n.ch;
        i += n.ent.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    if (aTexto.compare(i, 3, "&#x") == 0) {
      // With no semicolon, the whole remainder of the text is taken as the digits and the scan
      // ends.
      size_t semi = aTexto.find(';', i + 3);
      size_t end = semi == std::string_view::npos ? aTexto.size() : semi;
      out += DecodeHexReference(aTexto.substr(i + 3, end - i - 3));
      i = semi == std::string_view::npos ? aTexto.size() : semi + 1;
      continue;
    }
    // Zero can mean "no reference" because a match ends at least four bytes after i.
    if (size_t fim = DecimalReference(aTexto, i, out)) {
      i = fim;
      continue;
    }
    // An ampersand that starts no known reference is kept as text, and the scan moves on one byte.
    out += aTexto[i++];
  }
  return u::Trim(out);
}

std::string IntToStrZero(int64_t Numero, int tamanho) { return u::IntToStrZero(Numero, tamanho); }

size_t RetornarPosEx(std::string_view SubStr, std::string_view S, size_t Offset) {
  // Offset 0 is treated as 1. Searching "b" in "abcb" from 3 starts at index 2, finds index 3 and
  // returns 4.
  if (Offset == 0) Offset = 1;
  if (SubStr.empty() || Offset > S.size()) return 0;
  size_t p = S.find(SubStr, Offset - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

bool ValidarNumeros(std::string_view s) { return u::IsAllDigits(s); }
// The validator's result is empty when it has no objection, so empty means valid; the CPF check
// works the same way.
bool ValidarCNPJ(std::string_view numero) { return u::ValidarDocumentoCNPJ(numero).empty(); }
bool ValidarCPF(std::string_view numero) { return u::ValidarDocumentoCPF(numero).empty(); }

std::string ResolverReferencias(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 2 < s.size() && s[i + 1] == '#') {
      const bool hexa = s[i + 2] == 'x' || s[i + 2] == 'X';
      size_t j = i + (hexa ? 3 : 2);
      uint32_t cp = 0;
      size_t digitos = 0;
      // Eight hex digits fill exactly 32 bits, so cp cannot overflow.
      for (; j < s.size() && digitos < 8; ++j, ++digitos) {
        const char c = s[j];
        if (c >= '0' && c <= '9') cp = cp * (hexa ? 16 : 10) + static_cast<uint32_t>(c - '0');
        else if (hexa && c >= 'a' && c <= 'f') cp = cp * 16 + static_cast<uint32_t>(c - 'a' + 10);
        else if (hexa && c >= 'A' && c <= 'F') cp = cp * 16 + static_cast<uint32_t>(c - 'A' + 10);
        else break;
      }
      // "&#xE9;" gives 14 * 16 + 9 = 233, encoded as U+00E9. When this test fails, only the
      // ampersand is copied below and the digits follow as ordinary text.
      if (digitos > 0 && j < s.size() && s[j] == ';' && cp > 0 && cp <= 0x10FFFF) {
        u::utf8::Encode(cp, r);
        // Stops on the semicolon; the loop's own increment steps past it.
        i = j;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}

}  // namespace dfe
