#pragma once
// A key, a paste or a text a box cannot take is refused in place: nothing
// opens while the clerk types, so his next keys and clicks land where he puts
// them. The box keeps its text; the program beeps, the box's frame is marked
// and its tip (and the status line of its window, when it has one) names the
// field and why. The mark goes at the box's next change of text.
class QString;
class QWidget;

namespace platform::ui {

void RecusaNaCaixa(QWidget* caixa, const QString& motivo);
// Takes the mark off before the box's text changes (a list box that took its entry).
void DesmarcaCaixa(QWidget* caixa);
// Why the box was last refused; empty when it is not marked.
QString MotivoRecusa(const QWidget* caixa);

}  // namespace platform::ui
