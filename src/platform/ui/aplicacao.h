#pragma once
// What both programs set on their application before the first window: Qt's
// own Portuguese texts, Brazilian numbers and dates whatever the machine's
// locale, the mouse wheel left to the page unless a box has the focus, the
// typing rules of every text box (digitacao.h), and a top that no exception
// of an event handler gets past.
#include <QApplication>
#include <functional>
#include <string>

class QWidget;

namespace platform::ui {

// The application of both programs: an exception that escapes an event
// handler is caught here and told to the clerk (Avisos().erro), and the
// program goes on with its windows and what was typed in them.
class TAplicacao : public QApplication {
public:
  TAplicacao(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// How the application's own refusals and the errors caught at its top reach
// the clerk: each program binds them to its ask/inform service.
struct TAvisos {
  std::function<void(const std::string& erro)> erro;
  // The database out of reach (the server down, the connection lost): its
  // own text heads the notice.
  std::function<void(const std::string& erro)> conexao;
  // What a box says, in place, of a text it cannot hold; `campo` names the
  // field ("Telefone").
  std::function<std::string(const std::string& campo, int maximo)> textoLongo;
};
void DefineAvisos(TAvisos avisos);
// For a window's destructor: what its boxes signal while it hides and its
// children go (a box that loses the focus emits editingFinished) no longer
// reaches the window, whose own parts are gone by then.
void DesligaFilhos(QObject* janela);
const TAvisos& Avisos();
// Tells an exception caught at the top (to the standard error when no
// program bound the notice); never throws.
void AvisaErro(const std::string& erro);
void AvisaConexao(const std::string& erro);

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
// All of the above but the dialogs' centring, and the typing rules.
void PreparaAplicacao(QApplication& app);

}  // namespace platform::ui
