#pragma once
// What both programs set on their application before the first window: Qt's
// own Portuguese texts, Brazilian numbers and dates whatever the machine's
// locale, and the mouse wheel left to the page unless a box has the focus.
class QApplication;
class QWidget;

namespace platform::ui {

// Loads qtbase_pt_BR from Qt's translations folder; false when it is not
// installed (Qt's dialogs then stay in English).
bool CarregaTraducoes(QApplication& app);
// Makes pt_BR the default locale of every widget.
void LocalePadrao();
// Combos and spin boxes take the wheel only when they have the focus; over
// any other the wheel scrolls the page beneath.
void RodaSoComFoco(QApplication& app);
// Puts a dialog in the middle of the window it belongs to (of the screen
// when it belongs to none) as soon as it is shown, at its final size.
void CentraAoMostrar(QWidget* dialogo, QWidget* sobre);
// All three above.
void PreparaAplicacao(QApplication& app);

}  // namespace platform::ui
