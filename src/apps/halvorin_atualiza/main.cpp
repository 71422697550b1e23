// HalvorinAtualiza: brings the customer's database up to the reference
// structure and records the installed version; "AUTO" closes it after a clean run.
#include <csignal>

#include "platform/ui/aplicacao.h"
#include "platform/util/files/files.h"
#include "updater/core/model/msg_manager.h"
#include "platform/util/signals/stop_signals.h"
#include "updater/ui/status_atualizar_window.h"

int main(int argc, char** argv) {
  platform::util::BlockStopSignals();
  // The step lines also go to standard output: a reader that went away must not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  platform::ui::TAplicacao app(argc, argv);
  platform::ui::PreparaAplicacao(app);
  // What escapes a handler is told in the updater's own message box; the run goes on.
  platform::ui::TAvisos avisos;
  avisos.erro = [](const std::string& erro) { updater::DoShowMessage("Ocorreu um erro inesperado:\n" + erro); };
  avisos.textoLongo = [](const std::string& campo, int maximo) {
    return (campo.empty() ? std::string("O campo") : "O campo " + campo) + " aceita no máximo " +
           std::to_string(maximo) + " caracteres.";
  };
  platform::ui::DefineAvisos(std::move(avisos));
  std::vector<std::string> args(argv + 1, argv + argc);
  updater::TfrmStatusAtualizar window(platform::util::ApplicationPath(), args);
  // SIGTERM or SIGINT: no further statement runs, the window closes once the
  // run has ended, and the program exits as a signalled one would. Made after
  // the window, the watch is gone before it.
  platform::util::TStopSignalWatch stop([&window](int sig) { window.PedirParada(sig); });
  window.show();
  app.exec();
  return window.CodigoSaida();
}
