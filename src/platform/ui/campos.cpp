/*
 * Lets the clerk type freely in number and date boxes and judges the text when they are left. A
 * readable text is rewritten in its standard form, an unreadable one is refused in place, and an
 * empty box passes without a word. The line edits announce their own rewriting as an edit, so
 * listeners get the final text; the spin box routes Qt's parsing hooks through the same helpers.
 */
#include "platform/ui/campos.h"

#include <cmath>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/recusa.h"

namespace platform::ui {

// With 6 whole digits and 2 decimals the limit is 6 + 2 + 2 + 3 = 13, room enough for
// "-999.999,99".
TEditNumero::TEditNumero(const QString& campo, TFormatoNumero formato, QWidget* parent)
    : QLineEdit(parent), campo_(campo), formato_(formato) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Thousands points and decimals fit; anything longer is no number here.
  setMaxLength(formato_.inteiros + formato_.inteiros / 3 + formato_.decimais + 3);
}

void TEditNumero::SetValor(std::optional<double> v) {
  setText(v ? MostraNumero(*v, formato_) : QString());
}

void TEditNumero::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (Vazio(text())) return;
  if (const auto v = Valor()) {
    const QString s = MostraNumero(*v, formato_);
    if (s != text()) {
      setText(s);
      // setText emits only textChanged, so whoever follows the clerk's edits would miss the
      // reformatted text.
      Q_EMIT textEdited(s);
    }
  } else {
    RecusaNaCaixa(this, Mensagem());
  }
}

TEditData::TEditData(const QString& campo, QWidget* parent, bool hora, bool segundos)
    : QLineEdit(parent), campo_(campo), comHora_(hora), segundos_(segundos) {
  setMaxLength(hora ? 19 : 10);
  setPlaceholderText(hora ? (segundos ? "dd/mm/aaaa hh:mm:ss" : "dd/mm/aaaa hh:mm") : "dd/mm/aaaa");
}

void TEditData::Configura(const QString& campo, bool hora, bool segundos) {
  campo_ = campo;
  comHora_ = hora;
  segundos_ = segundos;
  // Shortening the limit from 19 to 10 cuts a longer text already in the box.
  setMaxLength(hora ? 19 : 10);
  setPlaceholderText(hora ? (segundos ? "dd/mm/aaaa hh:mm:ss" : "dd/mm/aaaa hh:mm") : "dd/mm/aaaa");
}

void TEditData::SetValor(const QDate& d) { setText(MostraData(d)); }

void TEditData::SetValorHora(const QDateTime& d) {
  hora_ = d.isValid() ? d.time() : QTime();
  setText(MostraDataHora(d, segundos_));
}

QString TEditData::Mostra() const {
  if (comHora_) {
    const auto d = ValorHora();
    return d ? MostraDataHora(*d, segundos_) : QString();
  }
  const auto d = Valor();
  return d ? MostraData(*d) : QString();
}

void TEditData::Novo(bool novo) {
  novo_ = novo;
  // The application's length rule sees the key first: it must know the
  // character replaces the whole date.
  setProperty("dunel.digitaPorCima", novo);
}

void TEditData::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  Novo(true);
}

// A click in a box that already has the focus brings no focus event, so the press must start the
// date afresh too.
void TEditData::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  Novo(true);
}

void TEditData::mouseDoubleClickEvent(QMouseEvent* e) {
  QLineEdit::mouseDoubleClickEvent(e);
  Novo(true);
}

void TEditData::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  // Ctrl and Alt combinations are left out, or a copy shortcut would wipe the date.
  const bool caractere = !t.isEmpty() && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (caractere && novo_ && !isReadOnly()) {
    // Typed over: what the box held goes, as one edit the clerk can undo.
    selectAll();
  }
  // Moving the caret or deleting means the clerk is mending the date: later characters are
  // inserted, not typed over it.
  if (caractere || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Left ||
      e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End)
    Novo(false);
  QLineEdit::keyPressEvent(e);
}

void TEditData::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (Vazio(text())) return;
  const QString s = Mostra();
  if (s.isEmpty()) {
    RecusaNaCaixa(this, Mensagem());
    return;
  }
  // Mostra gave a text, so ValorHora has a value; its time becomes the one a date typed alone will
  // keep.
  if (comHora_) hora_ = ValorHora()->time();
  if (s != text()) {
    setText(s);
    Q_EMIT textEdited(s);
  }
}

TSpinNumero::TSpinNumero(const QString& campo, int decimais, QWidget* parent)
    : QDoubleSpinBox(parent), campo_(campo) {
  setLocale(LocaleBR());
  setDecimals(decimais);
  setGroupSeparatorShown(true);
  setFocusPolicy(Qt::StrongFocus);
}

// Worked out at each call, so later changes of range or decimals count. A largest bound of 1000 is
// divided down to 100, 10 and 1, giving 4 whole digits; the count stops at 15.
TFormatoNumero TSpinNumero::Formato() const {
  const double m = std::max(std::fabs(maximum()), std::fabs(minimum()));
  int inteiros = 1;
  for (double x = m; x >= 10 && inteiros < 15; x /= 10) ++inteiros;
  return {decimals(), inteiros, minimum() < 0};
}

QValidator::State TSpinNumero::validate(QString& texto, int&) const {
  if (Vazio(texto)) return QValidator::Intermediate;
  for (QChar c : texto)
    if (!c.isDigit() && c != '.' && c != ',' && c != '-' && c != ' ') return QValidator::Invalid;
  const auto v = LeNumero(texto, Formato());
  if (v && *v >= minimum() && *v <= maximum()) return QValidator::Acceptable;
  // Unreadable or out of range may be a number half typed: with a range of 10 to 99, the "1" of
  // "15" must pass.
  return QValidator::Intermediate;
}

double TSpinNumero::valueFromText(const QString& texto) const { return LeNumero(texto, Formato()).value_or(value()); }

QString TSpinNumero::textFromValue(double v) const { return MostraNumero(v, decimals()); }

// Empty and refused texts both give nothing; callers test Vazio first to tell them apart.
std::optional<double> TSpinNumero::Lido() const {
  if (Vazio(text())) return std::nullopt;
  const auto v = LeNumero(text(), Formato());
  if (!v || *v < minimum() || *v > maximum()) return std::nullopt;
  return v;
}

QString TSpinNumero::Mensagem() const { return MsgNumeroInvalido(campo_, text()); }

void TSpinNumero::fixup(QString& texto) const {
  // Only a readable value within the box's range is put into its format: any
  // other text stays as typed, to be refused, never cut to the limit.
  if (const auto v = LeNumero(texto, Formato()); v && *v >= minimum() && *v <= maximum())
    texto = MostraNumero(*v, decimals());
}

void TSpinNumero::focusOutEvent(QFocusEvent* e) {
  if (!Vazio(text()) && !Lido()) {
    // Left with what is no value of the box: it keeps the text (the spin box
    // would put back its last value, or its limit, without a word) and says so.
    lineEdit()->event(e);
    // Skips the spin box's own handler, which would replace the text.
    QWidget::focusOutEvent(e);
    RecusaNaCaixa(this, Mensagem());
    return;
  }
  QDoubleSpinBox::focusOutEvent(e);
}

void TSpinNumero::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  if (!t.isEmpty() && t[0].isLetter() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // The message shows the letter at the end of the text, "12a" for an "a" typed after "12",
    // though the box still holds "12".
    RecusaNaCaixa(this, MsgNumeroInvalido(campo_, text() + t));
    e->accept();
    return;
  }
  QDoubleSpinBox::keyPressEvent(e);
}

}  // namespace platform::ui
