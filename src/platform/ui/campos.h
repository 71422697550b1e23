#pragma once
// The boxes of number and date fields, reading and showing through the
// helper of numeros.h. A text they cannot read is never turned into 0: the
// box keeps it, is marked in place (recusa.h) when the clerk leaves it, and
// the screen refuses to save until it is mended.
#include <optional>

#include <QDoubleSpinBox>
#include <QLineEdit>

#include "platform/ui/numeros.h"

namespace platform::ui {

// A number field: "8.500,75" as Brazilians write it.
class TEditNumero : public QLineEdit {
  Q_OBJECT
public:
  TEditNumero(const QString& campo, TFormatoNumero formato, QWidget* parent = nullptr);
  const QString& Campo() const { return campo_; }
  const TFormatoNumero& Formato() const { return formato_; }
  // Nothing when empty or unreadable.
  std::optional<double> Valor() const { return LeNumero(text(), formato_); }
  // Empty or readable.
  bool Valido() const { return Vazio(text()) || Valor().has_value(); }
  QString Mensagem() const { return MsgNumeroInvalido(campo_, text()); }
  void SetValor(std::optional<double> v);

protected:
  void focusOutEvent(QFocusEvent* e) override;

private:
  QString campo_;
  TFormatoNumero formato_;
};

// A date field: "19/12/2026", typed with or without the slashes; with
// `hora`, a date and time ("31/12/2026 23:59:59"), where a date typed alone
// keeps the time the box held. The first character typed after the clerk
// enters the box (Tab, a click anywhere in it, a double click) replaces all
// it held: a date is always typed whole, wherever the caret landed.
class TEditData : public QLineEdit {
  Q_OBJECT
public:
  explicit TEditData(const QString& campo, QWidget* parent = nullptr, bool hora = false, bool segundos = true);
  // For forms laid out in Designer; Configura then names the field.
  explicit TEditData(QWidget* parent = nullptr) : TEditData(QString(), parent) {}
  void Configura(const QString& campo, bool hora, bool segundos = true);
  const QString& Campo() const { return campo_; }
  std::optional<QDate> Valor() const { return LeData(text()); }
  std::optional<QDateTime> ValorHora() const { return LeDataHora(text(), hora_); }
  bool Valido() const { return Vazio(text()) || (comHora_ ? ValorHora().has_value() : Valor().has_value()); }
  QString Mensagem() const { return MsgDataInvalida(campo_, text()); }
  void SetValor(const QDate& d);
  void SetValorHora(const QDateTime& d);

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString Mostra() const;
  void Novo(bool novo);
  QString campo_;
  bool comHora_, segundos_;
  QTime hora_;         // the time kept when only a date is typed
  bool novo_ = false;  // the next character typed starts the date afresh
};

// A number spin box that reads and shows the Brazilian way on any machine;
// a letter typed into it is refused in place and never reaches the box.
class TSpinNumero : public QDoubleSpinBox {
  Q_OBJECT
public:
  TSpinNumero(const QString& campo, int decimais, QWidget* parent = nullptr);
  const QString& Campo() const { return campo_; }
  // The typed text as a value of the box: nothing when empty, unreadable
  // ("1 234,00", "-5" where no sign is taken) or beyond its range.
  std::optional<double> Lido() const;
  bool Valido() const { return Vazio(text()) || Lido().has_value(); }
  QString Mensagem() const;

  QValidator::State validate(QString& texto, int& pos) const override;
  double valueFromText(const QString& texto) const override;
  QString textFromValue(double v) const override;
  void fixup(QString& texto) const override;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  TFormatoNumero Formato() const;
  QString campo_;
};

}  // namespace platform::ui
