#pragma once
// Numbers and dates as a clerk types and reads them: the Brazilian way
// ("8.500,75", "19/12/2026"), whatever the machine's locale. Every screen
// reads and shows its number and date fields through these, so a value
// that cannot be read is refused with a message naming the field and never
// stored as 0. No widgets here: screen logic uses it too.
#include <optional>
#include <string>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform::ui {

// pt_BR: "," for decimals, "." for thousands, Portuguese month names.
const QLocale& LocaleBR();

// What a number field takes.
struct TFormatoNumero {
  int decimais = 2;         // most decimals typed and shown
  int inteiros = 13;        // most digits before the decimals
  bool negativo = false;    // a leading "-" allowed
  int minimos = -1;         // decimals always shown (-1: all of `decimais`)
};

// Reads a typed number. Taken: "60,5", "8.500" (eight thousand five hundred),
// "8.500,00", "1234,5", and "1234.5" / "0.75" where a lone point cannot be
// a thousands point (it is not followed by exactly three digits, or the
// digits before it are more than three). Blanks around are ignored.
// Nothing for an empty or unreadable text, more decimals or digits than the
// format takes, or a "-" where it takes none.
std::optional<double> LeNumero(const QString& texto, const TFormatoNumero& f = {});
std::optional<double> LeNumero(const std::string& texto, const TFormatoNumero& f = {});
// True when the text is only blanks.
bool Vazio(const QString& texto);

// A number with `decimais` decimals and the thousands points: "8.500,00".
QString MostraNumero(double v, int decimais = 2);
// As the format shows it: between `minimos` and `decimais` decimals ("8.500"
// for a weight of 8500 with minimos 0, "8.500,5" for 8500.5).
QString MostraNumero(double v, const TFormatoNumero& f);
// As typed while editing: no thousands points ("8500,5" stays readable by
// LeNumero and the cursor stays put).
QString MostraNumeroEdicao(double v, int decimais = 2);

// Reads a typed date: "19/12/2026", "19122026", "1/2/2026", "19/12/26",
// "191226". A two-digit year falls in the century that puts the date nearest
// to `hoje`, never more than 20 years ahead of it ("01/01/99" is 1999,
// "01/01/30" 2030). Nothing for an empty text or a date that does not exist
// ("31/02/2026").
std::optional<QDate> LeData(const QString& texto);
std::optional<QDate> LeData(const QString& texto, const QDate& hoje);
// A date with its time: "31/12/2026 23:59:59", "31122026235959", "31/12/2026
// 23:59", or the date alone, which keeps the time `hora` (the box's own).
std::optional<QDateTime> LeDataHora(const QString& texto, const QTime& hora);
QString MostraData(const QDate& d);  // "19/12/2026"; empty for an invalid date
QString MostraDataHora(const QDateTime& d, bool segundos = true);  // "31/12/2026 23:59:59"

// The messages of a refused value, naming the field by its caption.
QString MsgNumeroInvalido(const QString& campo, const QString& texto);
QString MsgDataInvalida(const QString& campo, const QString& texto);
QString MsgHoraInvalida(const QString& campo, const QString& texto);
// A masked box (CPF, CNPJ, CEP, plate, phone) only partly filled.
QString MsgIncompleto(const QString& campo, const QString& texto);

}  // namespace platform::ui
