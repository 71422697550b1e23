/*
 * Builds record lines field by field and moves them through one memory buffer, FConteudo, to disk.
 * The formatters only return text with the delimiter in front and change no state; Add puts the
 * closing delimiter on a line and stores it. The options are read at the moment of each call, so a
 * changed delimiter or mask affects later fields only. NomeArquivo must be set before the first
 * flush, which Add itself can trigger, and because flushes append, Reset has to come before a file
 * is started afresh. Data checks run apart from this path and never stop it.
 */
#include "sped/efd/txt_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace sped {

namespace util = platform::util;

// Scans the message once and never rescans inserted text, so a "%s" inside an argument stays as it
// is. A placeholder with no argument left disappears, surplus arguments are ignored, "%%" gives
// one "%", and any other "%" is copied.
std::string PreencheMensagem(std::string_view Msg, std::initializer_list<std::string_view> Fmt) {
  std::string out;
  out.reserve(Msg.size() + 32);
  auto arg = Fmt.begin();
  for (size_t i = 0; i < Msg.size(); ++i) {
    if (Msg[i] == '%' && i + 1 < Msg.size() && (Msg[i + 1] == 's' || Msg[i + 1] == 'd')) {
      if (arg != Fmt.end()) out += *arg++;
      ++i;
    } else if (Msg[i] == '%' && i + 1 < Msg.size() && Msg[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += Msg[i];
    }
  }
  return out;
}

// ---- buffer and file ------------------------------------------------------

int TVAZaTXTClass::Add(std::string_view AString, bool AddDelimiter) {
  std::string linha = FTrimString ? util::Trim(AString) : std::string(AString);
  // Tested before the delimiter is added, since afterwards no line would look empty. With
  // TrimString on, a line of blanks is dropped here too.
  if (linha.empty()) return -1;
  if (AddDelimiter) linha += FDelimitador;
  FConteudo.push_back(std::move(linha));
  // Taken before the flush below, so it is the line's position in the buffer at that time, even
  // when WriteBuffer then empties it.
  int index = static_cast<int>(FConteudo.size()) - 1;
  if (FLinhasBuffer > 0 && static_cast<int>(FConteudo.size()) >= FLinhasBuffer) WriteBuffer();
  return index;
}

void TVAZaTXTClass::WriteBuffer() {
  if (FNomeArquivo.empty()) throw EVAZaTXTClassErro("\"NomeArquivo\" não especificado");
  std::string bytes;
  for (const std::string& linha : FConteudo) {
    bytes += util::Utf8ToWin1252(linha, '?');
    bytes += "\r\n";
  }
  struct Fecha { void operator()(std::FILE* f) const { if (f) std::fclose(f); } };
  // Binary mode keeps the C library from altering the CR LF pairs; append mode lets successive
  // flushes build up one file.
  std::unique_ptr<std::FILE, Fecha> f(std::fopen(FNomeArquivo.c_str(), "ab"));
  if (!f) {
    throw EVAZaTXTClassErro("Não foi possível abrir o arquivo \"" + FNomeArquivo + "\": " + std::strerror(errno));
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
    throw EVAZaTXTClassErro("Não foi possível gravar o arquivo \"" + FNomeArquivo + "\": " + std::strerror(errno));
  }
  // Closing writes out what stdio still holds, so a full disk may show only here. release() gives
  // up ownership first, otherwise the deleter would close the handle a second time.
  if (std::fclose(f.release()) != 0) {
    throw EVAZaTXTClassErro("Não foi possível gravar o arquivo \"" + FNomeArquivo + "\": " + std::strerror(errno));
  }
  // With a line limit the written lines are dropped. With 0 they stay readable through Conteudo,
  // and another call would append them again. Any exception above leaves the buffer as it was.
  if (FLinhasBuffer > 0) FConteudo.clear();
}

void TVAZaTXTClass::LoadFromFile() {
  if (FNomeArquivo.empty()) throw EVAZaTXTClassErro("\"Nome do Arquivo\" não especificado");
  auto bytes = util::ReadFileBytes(FNomeArquivo);
  if (!bytes) throw EVAZaTXTClassErro("Não foi possível ler o arquivo \"" + FNomeArquivo + "\"");
  // Cleared only after the read succeeded, so a failed load keeps the old lines.
  FConteudo.clear();
  std::string texto = util::Win1252ToUtf8(*bytes);
  size_t ini = 0;
  // A final line break adds no extra line: "a\r\nb\r\n" gives two. Empty lines in between are
  // kept, unlike in Add, and a last line without a break still counts.
  while (ini < texto.size()) {
    size_t fim = texto.find('\n', ini);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = texto.substr(ini, fim - ini);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    FConteudo.push_back(std::move(linha));
    ini = fim + 1;
  }
}

void TVAZaTXTClass::Reset() {
  FConteudo.clear();
  if (!FNomeArquivo.empty() && util::FileExists(FNomeArquivo)) std::remove(FNomeArquivo.c_str());
}

// ---- checks ----------------------------------------------------------------

void TVAZaTXTClass::Check(bool Condicao, std::string_view Msg) {
  if (!Condicao) AssignError(std::string(Msg));
}

void TVAZaTXTClass::Check(bool Condicao, std::string_view Msg, std::initializer_list<std::string_view> Fmt) {
  if (!Condicao) AssignError(PreencheMensagem(Msg, Fmt));
}

// Without a handler the message is dropped and processing goes on.
void TVAZaTXTClass::AssignError(const std::string& MsnError) {
  if (FOnError) FOnError(MsnError);
}

// ---- formatters ------------------------------------------------------------

std::string TVAZaTXTClass::TextoCampo(std::string Value, int Size, char Caracter) const {
  if (FTrimString) Value = util::Trim(Value);
  if (Size > 0) {
    // Width is counted in characters, not UTF-8 bytes, because each character takes one byte in
    // the Windows-1252 file. Padding goes on the left and cutting keeps the start: at Size 5 with
    // '0', "42" becomes "00042".
    size_t len = util::Utf8Length(Value);
    size_t size = static_cast<size_t>(Size);
    if (len > size) Value = util::Utf8Copy(Value, 0, size);
    else if (len < size) Value.insert(0, size - len, Caracter);
  }
  return FDelimitador + Value;
}

std::string TVAZaTXTClass::LFill(std::string_view Value, int Size, bool Nulo, char Caracter) const {
  if (Nulo && Value.empty()) return FDelimitador;
  std::string v(Value);
  // Removed before padding, so the field still reaches its full width.
  if (FReplaceDelimitador && !FDelimitador.empty()) v = util::ReplaceAll(v, FDelimitador, "");
  return TextoCampo(std::move(v), Size, Caracter);
}

std::string TVAZaTXTClass::LFill(int64_t Value, int Size, bool Nulo, char Caracter) const {
  if (Nulo && Value == 0) return FDelimitador;
  return TextoCampo(std::to_string(Value), Size, Caracter);
}

std::string TVAZaTXTClass::Mascarado(Currency Value, std::string_view Mascara) const {
  // The masks in use are of the form "#0.00" / "#,##0.000": zeros before the
  // point are the minimum whole digits, a comma asks for thousands groups,
  // zeros after the point are fixed decimals and "#" after it optional ones.
  size_t ponto = Mascara.find('.');
  std::string_view inteira = Mascara.substr(0, ponto);
  std::string_view decimal = ponto == std::string_view::npos ? std::string_view() : Mascara.substr(ponto + 1);
  int minInteiros = 0, fixas = 0, opcionais = 0;
  bool agrupa = false;
  for (char c : inteira) {
    if (c == '0') ++minInteiros;
    else if (c == ',') agrupa = true;
  }
  for (char c : decimal) {
    if (c == '0') ++fixas;
    else if (c == '#') ++opcionais;
  }
  // Formats with the most decimals the mask allows, then trims. For 1.5 and "#0.00##" this gives
  // "1.5000", and the loop below removes optional zeros down to the two fixed ones: "1,50".
  std::string t = util::FormatDecimal(Value, fixas + opcionais, '.');
  bool neg = !t.empty() && t[0] == '-';
  if (neg) t.erase(0, 1);
  size_t p = t.find('.');
  std::string whole = t.substr(0, p);
  std::string frac = p == std::string::npos ? std::string() : t.substr(p + 1);
  while (static_cast<int>(frac.size()) > fixas && frac.back() == '0') frac.pop_back();
  // Without a "0" before the point a zero whole part vanishes, so 0.5 under "#.00" gives ",50".
  if (whole == "0" && minInteiros == 0) whole.clear();
  if (static_cast<int>(whole.size()) < minInteiros) whole.insert(0, static_cast<size_t>(minInteiros) - whole.size(), '0');
  if (agrupa && whole.size() > 3) {
    std::string g;
    size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
      // A dot goes in wherever a multiple of three digits remains: 1234567 gets it at positions 1
      // and 4, giving "1.234.567". The sign was taken off earlier so that it isn't counted as a
      // digit.
      if (i > 0 && (n - i) % 3 == 0) g += '.';
      g += whole[i];
    }
    whole = g;
  }
  std::string out = neg ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "," + frac;
  return out;
}

std::string TVAZaTXTClass::LFill(Currency Value, int Size, int Decimal, bool Nulo, char Caracter,
                                 std::string_view Mascara) const {
  std::string_view mascara = Mascara.empty() ? std::string_view(FCurMascara) : Mascara;
  if (Nulo && Value.IsZero()) return FDelimitador;
  // A masked value ignores Size, Decimal and Caracter.
  if (!mascara.empty() && mascara != "#") return FDelimitador + Mascarado(Value, mascara);
  std::string digitos = util::FormatDecimal(Value, Decimal > 0 ? Decimal : 0, ',');
  // Dropping the comma leaves the decimals implied: 12.5 with two decimals becomes "12,50", then
  // "1250", and "001250" at Size 6.
  if (Decimal > 0) digitos = util::ReplaceAll(digitos, ",", "");
  // Going through an integer drops leading zeros and catches values that round to zero. With two
  // decimals and no Size, 0.05 gives "5" here but "005" without Nulo, and 0.001 leaves the field
  // empty.
  if (Nulo) return LFill(util::StrToInt64Def(digitos, 0), Size, true, Caracter);
  return TextoCampo(std::move(digitos), Size, Caracter);
}

std::string TVAZaTXTClass::LFill(double Value, int Size, int Decimal, bool Nulo, char Caracter,
                                 std::string_view Mascara) const {
  std::string_view mascara = Mascara.empty() ? std::string_view(FCurMascara) : Mascara;
  if (Nulo && Value == 0) return FDelimitador;
  // Mascarado takes only Currency, so the double is converted for the mask; the unmasked path
  // below formats it directly.
  if (!mascara.empty() && mascara != "#") return FDelimitador + Mascarado(Currency::FromDouble(Value), mascara);
  std::string digitos = util::FormatDecimal(Value, Decimal > 0 ? Decimal : 0, ',');
  if (Decimal > 0) digitos = util::ReplaceAll(digitos, ",", "");
  if (Nulo) return LFill(util::StrToInt64Def(digitos, 0), Size, true, Caracter);
  return TextoCampo(std::move(digitos), Size, Caracter);
}

std::string TVAZaTXTClass::LFill(TDateTime Value, std::string_view Mask, bool Nulo) const {
  if (Nulo && Value.IsZero()) return FDelimitador;
  return FDelimitador + util::FormatDateTime(Mask, Value);
}

std::string TVAZaTXTClass::RFill(std::string_view Value, int Size, char Caracter) const {
  std::string v = FTrimString ? util::Trim(Value) : std::string(Value);
  if (Size > 0) {
    size_t len = util::Utf8Length(v);
    size_t size = static_cast<size_t>(Size);
    if (len > size) v = util::Utf8Copy(v, 0, size);
    else if (len < size) v.append(size - len, Caracter);
  }
  if (Caracter == '?') v = util::ReplaceAll(v, " ", "?");
  return FDelimitador + v;
}

std::string TVAZaTXTClass::DFill(double Value, int Decimal, bool Nulo) const {
  // Tests the value before rounding, so 0.001 with Nulo still prints "0,00", where LFill would
  // leave the field empty.
  if (Nulo && Value == 0) return FDelimitador;
  return FDelimitador + util::FormatDecimal(Value, Decimal > 0 ? Decimal : 0, ',');
}

std::string TVAZaTXTClass::DFill(Currency Value, int Decimal, bool Nulo) const {
  if (Nulo && Value.IsZero()) return FDelimitador;
  return FDelimitador + util::FormatDecimal(Value, Decimal > 0 ? Decimal : 0, ',');
}

std::string TVAZaTXTClass::VLFill(const TVariant& Value, int Size, int Decimal, char Caracter,
                                  std::string_view Mascara) const {
  if (std::holds_alternative<std::monostate>(Value) || std::holds_alternative<TVariantNull>(Value)) return FDelimitador;
  // Nulo is false because absence was handled above: a stored 0 is a real value and gets written.
  // A text raises the exception below, even if it holds digits.
  if (const double* d = std::get_if<double>(&Value)) return LFill(*d, Size, Decimal, false, Caracter, Mascara);
  throw EVAZaTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
}

std::string TVAZaTXTClass::VDFill(const TVariant& Value, int Decimal) const {
  if (std::holds_alternative<std::monostate>(Value) || std::holds_alternative<TVariantNull>(Value)) return FDelimitador;
  if (const double* d = std::get_if<double>(&Value)) return DFill(*d, Decimal, false);
  throw EVAZaTXTClassErro("Parâmetro \"Value\" não possui um valor numérico.");
}

}  // namespace sped
