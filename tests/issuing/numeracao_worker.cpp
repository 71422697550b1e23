// One workstation of the numbering test: once the file `go` exists, numbers
// the CT-e rows `first` to `first + count - 1` of company 1 on the database
// at `address` (credentials from ISC_USER / ISC_PASSWORD) and prints each
// number it got.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/scripted_ui.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "platform/db/query.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: issuing_numeracao_worker <address> <first> <count> <go file>\n";
    return 2;
  }
  data_test::ScriptedUI ui;
  int rc = 0;
  try {
    data::TDM dm(std::filesystem::temp_directory_path().string(), ui);
    dm.Conectar(platform::db::TConnectionParams::FromAddress(argv[1]));
    data::iEmp = 1;
    app::TdmFuncoesCte funcoes(dm);
    app::TEnviarCte envio(dm, funcoes);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(argv[4]) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const int first = std::stoi(argv[2]), count = std::stoi(argv[3]);
    for (int cod = first; cod < first + count; ++cod) {
      if (envio.Numerar(cod) != app::TEnviarCte::TNumeracao::Numerada) {
        std::cerr << "error: CT-e " << cod << " not numbered\n";
        rc = 1;
        continue;
      }
      platform::db::TQuery q(dm.TRAux(), "select NUMERO from CTE where COD_EMP = 1 and COD = :cod");
      q.ParamByName("cod") = cod;
      q.Open();
      std::cout << q.FieldByName("NUMERO").AsInteger() << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    rc = 1;
  }
  for (auto& s : ui.shown) std::cerr << "shown: " << s << "\n";
  if (!ui.shown.empty()) rc = 1;
  platform::db::ShutdownEngine();
  return rc;
}
