/*
 * Caps the length of a memo as the user types, paints it while it has the focus, and walks a
 * form's child widgets to reset or switch them. The limiter hangs on textChanged and corrects the
 * text inside that signal, with its own signals held back. TMemo remembers its background on
 * focus-in and restores it on focus-out, so both handlers share lembrada_. The form routines find
 * their targets by widget type at any depth, so a new kind of input needs a loop of its own.
 */
#include "shell/controles.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include "platform/ui/digitacao.h"

namespace app {

void LimitaTexto(QPlainTextEdit* memo, int maximo) {
  LimitaTexto(memo, [maximo] { return maximo; });
}

void LimitaTexto(QPlainTextEdit* memo, std::function<int()> limite) {
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limite = std::move(limite)] {
    const int maximo = limite();
    // With a limit of 10, a paste that leaves 12 characters and the caret at 12 gives an excess of
    // 2, and positions 10 to 12 are removed.
    const int excesso = memo->toPlainText().size() - maximo;
    if (excesso <= 0) return;
    // What was just typed or pasted sits before the caret: its overflow goes.
    {
      // Without the blocker the removal would emit textChanged and enter this handler again.
      const QSignalBlocker b(memo);
      QTextCursor c = memo->textCursor();
      const int fim = c.position();
      // The clamp covers a caret nearer to the start than the excess, where the subtraction would
      // go negative.
      c.setPosition(std::max(0, fim - excesso));
      c.setPosition(fim, QTextCursor::KeepAnchor);
      c.removeSelectedText();
      memo->setTextCursor(c);
    }
    platform::ui::RecusaTextoLongo(memo, maximo);
  });
}

TMemo::TMemo(QWidget* parent, bool readOnly) : QPlainTextEdit(parent) {
  setReadOnly(readOnly);
  if (readOnly) PintaFundo(CorReadOnly);
  // Read after the grey is painted, so the remembered colour is right even before the first
  // focus-in.
  lembrada_ = Cor();
}

QColor TMemo::Cor() const { return palette().color(QPalette::Base); }

void TMemo::PintaFundo(const QColor& c) {
  QPalette p = palette();
  p.setColor(QPalette::Base, c);
  setPalette(p);
}

void TMemo::focusInEvent(QFocusEvent* e) {
  lembrada_ = Cor();
  PintaFundo(CorDestaqueCampo);
  QPlainTextEdit::focusInEvent(e);
}

void TMemo::focusOutEvent(QFocusEvent* e) {
  PintaFundo(lembrada_);
  QPlainTextEdit::focusOutEvent(e);
}

void TMemo::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  QPlainTextEdit::mousePressEvent(e);
}

void Limpaedit(QWidget* form) {
  for (QLineEdit* w : form->findChildren<QLineEdit*>()) {
    // The edits inside combo and number boxes belong to those boxes.
    if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
    w->clear();
  }
  for (QPlainTextEdit* w : form->findChildren<QPlainTextEdit*>()) w->clear();
  for (QTextEdit* w : form->findChildren<QTextEdit*>()) w->clear();
  for (QComboBox* w : form->findChildren<QComboBox*>()) {
    // An editable box can hold typed text that matches no item, so its text is emptied apart from
    // the selection.
    if (w->isEditable())
      w->setEditText({});
    w->setCurrentIndex(-1);
  }
  for (QCheckBox* w : form->findChildren<QCheckBox*>()) w->setChecked(false);
  for (QListWidget* w : form->findChildren<QListWidget*>()) w->clear();
  // A box whose range excludes 0 stops at its nearest bound.
  for (QDoubleSpinBox* w : form->findChildren<QDoubleSpinBox*>()) w->setValue(0);
}

void EDedit(QWidget* form, bool estado) {
  // Unlike Limpaedit, this loop does not skip the edits inside combo and number boxes.
  for (QLineEdit* w : form->findChildren<QLineEdit*>()) w->setEnabled(estado);
  for (QComboBox* w : form->findChildren<QComboBox*>()) w->setEnabled(estado);
  for (QCheckBox* w : form->findChildren<QCheckBox*>()) w->setEnabled(estado);
  for (QPlainTextEdit* w : form->findChildren<QPlainTextEdit*>()) w->setEnabled(estado);
  for (QDateTimeEdit* w : form->findChildren<QDateTimeEdit*>()) w->setEnabled(estado);
  for (QDoubleSpinBox* w : form->findChildren<QDoubleSpinBox*>()) w->setEnabled(estado);
  // A group box holding radio buttons is a radio group.
  for (QGroupBox* w : form->findChildren<QGroupBox*>())
    if (!w->findChildren<QRadioButton*>().isEmpty()) w->setEnabled(estado);
}

}  // namespace app
