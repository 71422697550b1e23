#include "platform/ui/campos.h"

#include <cmath>

#include <QFocusEvent>
#include <QKeyEvent>

namespace platform::ui {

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
      Q_EMIT textEdited(s);
    }
  } else {
    Q_EMIT Recusado(Mensagem());
  }
}

TEditData::TEditData(const QString& campo, QWidget* parent) : QLineEdit(parent), campo_(campo) {
  setMaxLength(10);
  setPlaceholderText("dd/mm/aaaa");
}

void TEditData::SetValor(const QDate& d) { setText(MostraData(d)); }

void TEditData::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (Vazio(text())) return;
  if (const auto d = Valor()) {
    const QString s = MostraData(*d);
    if (s != text()) {
      setText(s);
      Q_EMIT textEdited(s);
    }
  } else {
    Q_EMIT Recusado(Mensagem());
  }
}

TSpinNumero::TSpinNumero(const QString& campo, int decimais, QWidget* parent)
    : QDoubleSpinBox(parent), campo_(campo) {
  setLocale(LocaleBR());
  setDecimals(decimais);
  setGroupSeparatorShown(true);
  setFocusPolicy(Qt::StrongFocus);
}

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
  return QValidator::Intermediate;
}

double TSpinNumero::valueFromText(const QString& texto) const { return LeNumero(texto, Formato()).value_or(value()); }

QString TSpinNumero::textFromValue(double v) const { return MostraNumero(v, decimals()); }

void TSpinNumero::fixup(QString& texto) const {
  if (const auto v = LeNumero(texto, Formato())) texto = MostraNumero(std::clamp(*v, minimum(), maximum()), decimals());
}

void TSpinNumero::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  if (!t.isEmpty() && t[0].isLetter() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    Q_EMIT Recusado(MsgNumeroInvalido(campo_, text() + t));
    e->accept();
    return;
  }
  QDoubleSpinBox::keyPressEvent(e);
}

}  // namespace platform::ui
