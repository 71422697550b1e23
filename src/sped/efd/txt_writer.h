#pragma once
// TVAZaTXTClass: the line writer under every block of the EFD ICMS/IPI file.
// It formats one field at a time (always the delimiter followed by the text),
// keeps finished lines in a buffer and appends them to the output file as
// Windows-1252 text with CR LF line ends. Nothing here reads the machine's
// locale: amounts carry a decimal comma and dates are "ddmmyyyy".
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/util/exceptions.h"
#include "platform/util/types.h"

namespace sped {

using platform::util::Currency;
using platform::util::TDateTime;

// The writer's own failure: no file name, a variant that is not a number, a file that cannot be written.
class EVAZaTXTClassErro : public platform::util::EVAZaException {
public:
  using EVAZaException::EVAZaException;
};

// Receives the text of a failed data check.
using TErrorEvent = std::function<void(const std::string& MsnError)>;

// A value that may be absent: Empty (never set), Null, a number, or something else (a text).
struct TVariantNull {};
using TVariant = std::variant<std::monostate, TVariantNull, double, std::string>;

class TVAZaTXTClass {
public:
  TVAZaTXTClass() = default;
  virtual ~TVAZaTXTClass() = default;
  TVAZaTXTClass(const TVAZaTXTClass&) = delete;
  TVAZaTXTClass& operator=(const TVAZaTXTClass&) = delete;

  // ---- options ----
  int LinhasBuffer() const { return FLinhasBuffer; }
  void SetLinhasBuffer(int Value) { FLinhasBuffer = Value > 0 ? Value : 0; }
  const std::string& NomeArquivo() const { return FNomeArquivo; }
  void SetNomeArquivo(const std::string& Value) { FNomeArquivo = Value; }
  const TErrorEvent& OnError() const { return FOnError; }
  void SetOnError(TErrorEvent Value) { FOnError = std::move(Value); }
  const std::string& Delimitador() const { return FDelimitador; }
  void SetDelimitador(const std::string& Value) { FDelimitador = Value; }
  bool TrimString() const { return FTrimString; }
  void SetTrimString(bool Value) { FTrimString = Value; }
  const std::string& CurMascara() const { return FCurMascara; }
  void SetCurMascara(const std::string& Value) { FCurMascara = Value; }
  bool ReplaceDelimitador() const { return FReplaceDelimitador; }
  void SetReplaceDelimitador(bool Value) { FReplaceDelimitador = Value; }

  // The line buffer (UTF-8 lines without their line break).
  std::vector<std::string>& Conteudo() { return FConteudo; }
  const std::vector<std::string>& Conteudo() const { return FConteudo; }

  // ---- buffer and file ----
  // Appends one line (with the closing delimiter when asked); an empty line is
  // not added and gives -1. Flushes when the buffer reaches LinhasBuffer lines.
  int Add(std::string_view AString, bool AddDelimiter = true);
  // Appends the buffer to NomeArquivo, creating the file when missing.
  void WriteBuffer();
  void SaveToFile() { WriteBuffer(); }
  // Replaces the buffer with the lines of NomeArquivo.
  void LoadFromFile();
  // Empties the buffer and deletes NomeArquivo when it exists.
  void Reset();

  // ---- data checks: reported to OnError only, never raised ----
  void Check(bool Condicao, std::string_view Msg);
  // Each "%s" (or "%d") of the fixed message takes the next argument as plain
  // text, so data never acts as a format.
  void Check(bool Condicao, std::string_view Msg, std::initializer_list<std::string_view> Fmt);
  void AssignError(const std::string& MsnError);

  // ---- field formatters ----
  std::string LFill(std::string_view Value, int Size = 0, bool Nulo = false, char Caracter = '0') const;
  std::string LFill(const char* Value, int Size = 0, bool Nulo = false, char Caracter = '0') const {
    return LFill(std::string_view(Value), Size, Nulo, Caracter);
  }
  std::string LFill(const std::string& Value, int Size = 0, bool Nulo = false, char Caracter = '0') const {
    return LFill(std::string_view(Value), Size, Nulo, Caracter);
  }
  // Decimal field. With a mask (Mascara, else CurMascara) other than "" and "#"
  // the value goes through it with a decimal comma; otherwise it gets Decimal
  // implied decimals and the text rule.
  std::string LFill(double Value, int Size, int Decimal = 2, bool Nulo = false, char Caracter = '0',
                    std::string_view Mascara = {}) const;
  // Money stays fixed-point all the way to the text.
  std::string LFill(Currency Value, int Size = 0, int Decimal = 2, bool Nulo = false, char Caracter = '0',
                    std::string_view Mascara = {}) const;
  std::string LFill(int64_t Value, int Size, bool Nulo = false, char Caracter = '0') const;
  std::string LFill(int Value, int Size, bool Nulo = false, char Caracter = '0') const {
    return LFill(static_cast<int64_t>(Value), Size, Nulo, Caracter);
  }
  // Date field: empty when Nulo and the date is 0.
  std::string LFill(TDateTime Value, std::string_view Mask = "ddmmyyyy", bool Nulo = true) const;
  std::string RFill(std::string_view Value, int Size = 0, char Caracter = ' ') const;
  // Exactly Decimal decimals with a comma, no grouping, no padding.
  std::string DFill(double Value, int Decimal = 2, bool Nulo = false) const;
  std::string DFill(Currency Value, int Decimal = 2, bool Nulo = false) const;
  std::string VLFill(const TVariant& Value, int Size = 0, int Decimal = 2, char Caracter = '0',
                     std::string_view Mascara = {}) const;
  std::string VDFill(const TVariant& Value, int Decimal = 2) const;

private:
  std::string TextoCampo(std::string Value, int Size, char Caracter) const;
  std::string Mascarado(Currency Value, std::string_view Mascara) const;

  int FLinhasBuffer = 0;
  std::string FNomeArquivo;
  TErrorEvent FOnError;
  std::string FDelimitador;
  bool FTrimString = false;
  std::string FCurMascara;
  bool FReplaceDelimitador = false;
  std::vector<std::string> FConteudo;
};

// A fixed message with each "%s"/"%d" replaced by the next argument, as plain text.
std::string PreencheMensagem(std::string_view Msg, std::initializer_list<std::string_view> Fmt);

}  // namespace sped
