#pragma once
// How every text box of the program takes what is typed, installed once on
// the application (PreparaAplicacao):
// - a masked box (CPF, CNPJ, CEP, dates...) takes the digits from its first
//   blank: entered empty, by a click anywhere or by Tab, the caret stands at
//   its first blank, and a click past its last typed character puts the caret
//   where the next character goes;
// - a box holding a remembered or proposed value (ValorPadrao) is chosen
//   whole when entered by Tab or by a click anywhere in it (also a click into
//   the box that already has the caret), so typing replaces the value
//   instead of adding to it; the keys still move the caret within it;
// - a box with a length never cuts what is typed or pasted into it: a text
//   that does not fit is refused in place (recusa.h) with the field's name
//   (Avisos().textoLongo);
// - a key or paste a box's validator does not take (a letter in a box of
//   digits) is refused in place, naming the field.
class QApplication;
class QLineEdit;
class QString;
class QWidget;

namespace platform::ui {

void InstalaDigitacao(QApplication& app);

// Puts a remembered or proposed value into a box; until the clerk changes
// it, entering the box chooses it whole. A spin box's line edit takes it too.
void ValorPadrao(QLineEdit* caixa, const QString& texto);
// The box holds a value of its own again (the row's, as stored): a click
// places the caret.
void SemPadrao(QLineEdit* caixa);

// The most a box takes from now on (0: no limit); a longer text it already
// holds (typed for another column of a filter) stays whole, never cut.
void LimitaCaixa(QLineEdit* caixa, int maximo);

// Refuses in place (recusa.h) a text longer than `maximo`, naming the box's
// field (Avisos().textoLongo): for a box that keeps its length itself.
void RecusaTextoLongo(QWidget* caixa, int maximo);

// The caption of the label that names a box ("Telefone"): the box's
// "dunel.campo" property, its accessible name, the label whose buddy it is,
// or the label beside it in its layout; empty when none is found.
QString NomeDoCampo(const QWidget* caixa);

// Where typing goes on in a masked box: the first blank after its last typed
// character (at the end, right after it), or its first blank when nothing is
// typed.
int PosicaoDigitacao(const QLineEdit* caixa);

}  // namespace platform::ui
