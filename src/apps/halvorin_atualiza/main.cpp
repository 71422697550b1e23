// HalvorinAtualiza: brings the customer's database up to the reference
// structure and records the installed version; "AUTO" closes it after a clean run.
#include <QApplication>

#include "platform/ui/aplicacao.h"
#include "platform/util/files.h"
#include "updater/ui/status_atualizar_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::ui::PreparaAplicacao(app);
  std::vector<std::string> args(argv + 1, argv + argc);
  updater::TfrmStatusAtualizar window(platform::util::ApplicationPath(), args);
  window.show();
  return app.exec();
}
