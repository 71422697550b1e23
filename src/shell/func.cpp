/*
 * Formats and checks CNPJ and CPF numbers, pads text and cuts file names down. The formatters
 * reduce their input to the characters that count, bring it to 11 or 14 of them or give up with an
 * empty text, and lay the result into a '#' mask. The validator recomputes both closing digits
 * instead of looking at the punctuation. Nothing is kept between calls.
 */
#include "shell/func.h"

#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace app {

namespace {

using platform::util::OnlyNumber;
using platform::util::Utf8Length;

std::string SemCaracteres(std::string_view texto, std::string_view tirar) {
  std::string r;
  for (char c : texto)
    if (tirar.find(c) == std::string_view::npos) r += c;
  return r;
}

// `s` laid into `mascara`, one character for each '#'.
std::string Mascara(std::string_view s, std::string_view mascara) {
  std::string r;
  size_t i = 0;
  for (char m : mascara) {
    // Input is consumed only at a '#'. If it ran out, the mask's punctuation would still be
    // written, so the callers bring the text to 11 or 14 characters first.
    if (m == '#') {
      if (i < s.size()) r += s[i++];
    } else {
      r += m;
    }
  }
  return r;
}

constexpr std::string_view kMascaraCNPJ = "##.###.###/####-##";
constexpr std::string_view kMascaraCPF = "###.###.###-##";

// The check digit after `digitos` by the modulo-11 rule: weights from 2 on the
// rightmost digit leftwards, back to 2 after `limite`.
int DigitoModulo11(std::string_view digitos, int limite) {
  int soma = 0, peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = (peso == limite) ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0. For
  // "12" the sum is 2*2 + 1*3 = 7, and the digit is 11 - 7 = 4.
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

namespace Func {

std::string FormataCNPJ(std::string_view texto) {
  // The length is that of the text as given, punctuation included; the digits are taken out
  // afterwards, and those past the 14th are dropped.
  if (Utf8Length(texto) <= 11) return {};
  std::string d = OnlyNumber(texto);
  if (d.size() < 14) d.insert(0, 14 - d.size(), '0');
  return Mascara(d.substr(0, 14), kMascaraCNPJ);
}

std::string FormataCPF(std::string_view texto) {
  if (Utf8Length(texto) <= 9) return {};
  std::string d = OnlyNumber(texto);
  if (d.size() <= 10) d.insert(0, 11 - d.size(), '0');
  return Mascara(d.substr(0, 11), kMascaraCPF);
}

std::string FormataCNPJ_CPF(std::string_view texto) {
  const std::string d = OnlyNumber(texto);
  // The callee sees digits alone, so its length test counts digits: 9 or fewer give an empty text,
  // 10 gain one zero as a CPF, 12 or 13 are padded to a CNPJ.
  return d.size() < 12 ? FormataCPF(d) : FormataCNPJ(d);
}

bool ValidaCPFCNPJ(std::string_view texto) {
  const std::string d = OnlyNumber(texto);
  if (d.size() != 11 && d.size() != 14) return false;
  // A CPF's weights keep growing; a CNPJ's return to 2 after 9.
  const int limite = d.size() == 14 ? 9 : 11;
  const std::string_view base = std::string_view(d).substr(0, d.size() - 2);
  const int d1 = DigitoModulo11(base, limite);
  if (d1 != d[d.size() - 2] - '0') return false;
  // The second digit also covers the first, so d1, already known to match, is appended to the
  // base.
  const int d2 = DigitoModulo11(std::string(base) + static_cast<char>('0' + d1), limite);
  return d2 == d.back() - '0';
}

std::string ExtractName(std::string_view fileName) {
  const size_t barra = fileName.find_last_of("\\/:");
  std::string nome(barra == std::string_view::npos ? fileName : fileName.substr(barra + 1));
  const size_t ponto = nome.rfind('.');
  if (ponto == std::string::npos) return nome;
  const std::string ext = nome.substr(ponto);
  // Searching from the left removes the first match: "nota.xml.xml" becomes "nota.xml".
  nome.erase(nome.find(ext), ext.size());
  return nome;
}

}  // namespace Func

namespace Ubibli1 {

std::string FormataStringD(std::string_view valor, std::string_view tamanho, std::string_view complemento) {
  const long largura = platform::util::StrToInt(tamanho);
  std::string r(valor);
  // Width counts characters, not bytes, so an accented letter is one. "7" with width "3" and "0"
  // becomes "007"; a longer value is returned uncut.
  for (long n = static_cast<long>(Utf8Length(valor)); n < largura; ++n) r.insert(0, complemento);
  return r;
}

std::string RetiraCaracter(std::string_view texto) { return SemCaracteres(texto, ".-,/:"); }

std::string EliminaCaracter(std::string_view texto) { return SemCaracteres(texto, ".-/)(,"); }

std::string FormataCNPJ(std::string_view texto) {
  const std::string e = EliminaCaracter(texto);
  if (e.size() == 11) return Mascara(e, kMascaraCPF);
  if (e.size() == 14) return Mascara(e, kMascaraCNPJ);
  return {};
}

}  // namespace Ubibli1

}  // namespace app
