#pragma once
// The shell's own controls and the routines that clear or enable every input of a form.
#include <functional>

#include <QColor>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace app {

// The read-only and the focused-field colours of the shell's controls.
inline const QColor CorReadOnly{235, 235, 235};
inline const QColor CorDestaqueCampo{255, 255, 0};

// An edit with its text aligned left, right or centred.
class TAlignEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TAlignEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
  void SetAlignment(Qt::Alignment a) { setAlignment((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter); }
};

// A memo that shows when it has the focus; read-only memos are grey.
class TMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TMemo(QWidget* parent = nullptr, bool readOnly = false);
  bool Obrigatorio() const { return obrigatorio_; }
  void SetObrigatorio(bool v) { obrigatorio_ = v; }
  QColor Cor() const;

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

private:
  void PintaFundo(const QColor& c);
  QColor lembrada_;
  bool obrigatorio_ = false;
};

// A memo keeps `maximo` characters: what passes them of a keystroke or
// paste is refused in place with the field's name (as every edit's length,
// platform/ui/digitacao.h), never cut without a word.
void LimitaTexto(QPlainTextEdit* memo, int maximo);
// The same with a limit read at each change (one that follows the row's state).
void LimitaTexto(QPlainTextEdit* memo, std::function<int()> maximo);

// Empties every input of the form: edits and memos emptied, editable combo
// boxes emptied and the others without selection, check boxes unchecked,
// list boxes emptied, number boxes at 0.
void Limpaedit(QWidget* form);
// Enables or disables every edit, combo box, check box, memo, date box,
// number box and radio group of the form.
void EDedit(QWidget* form, bool estado);

}  // namespace app
