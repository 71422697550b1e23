// One workstation of the MDF-e server tests: once the file `go` exists,
// either saves `count` manifests through the new-MDF-e wizard ("gravar",
// each from a window of its own) or numbers the MDF-e rows `first` to
// `first + count - 1` ("numerar"), on the database at `address`
// (credentials from ISC_USER / ISC_PASSWORD), printing each code or number.
#include <filesystem>
#include <iostream>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/scripted_ui.h"
#include "issuing/mdfe/funcoes_mdfe.h"
#include "issuing/mdfe/novo_mdfe.h"
#include "estacoes.h"
#include "platform/db/query.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: issuing_mdfe_worker <address> gravar|numerar <first> <count> <go file>\n";
    return 2;
  }
  data_test::ScriptedUI ui;
  int rc = 0;
  try {
    data::TDM dm(std::filesystem::temp_directory_path().string(), ui);
    dm.Conectar(platform::db::TConnectionParams::FromAddress(argv[1]));
    data::iEmp = 1;
    const std::string modo = argv[2];
    const int first = std::stoi(argv[3]), count = std::stoi(argv[4]);
    issuing_test::EsperaLargada(argv[5]);
    app::TDMFuncoesMDFe funcoes(dm);
    for (int i = 0; i < count; ++i) {
      if (modo == "gravar") {
        app::TNovoMDFe novo(dm);
        novo.EnviaMDFe = [](int32_t) { return false; };
        novo.Acesso = [](const std::string&, const std::string&) { return true; };  // the rights are not at stake here
        novo.Entrada().UF_INI = "SP";
        novo.Entrada().UF_FIM = "RJ";
        novo.Entrada().INFO_ADD = "estacao " + std::string(argv[3]);
        novo.AdicionaPercurso("MG");
        novo.GravarMDFe();
        if (novo.Codigo() == 0) {
          std::cerr << "error: manifest not saved\n";
          rc = 1;
          continue;
        }
        std::cout << novo.Codigo() << "\n";
      } else {
        const int cod = first + i;
        if (funcoes.Numerar(cod) != app::TDMFuncoesMDFe::TNumeracao::Numerada) {
          std::cerr << "error: MDF-e " << cod << " not numbered\n";
          rc = 1;
          continue;
        }
        platform::db::TQuery q(dm.TRAux(), "select NUMERO from MDFE_NEW where CODIGO = :cod");
        q.ParamByName("cod") = cod;
        q.Open();
        std::cout << q.FieldByName("NUMERO").AsInteger() << "\n";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    rc = 1;
  }
  rc = issuing_test::FimDaEstacao(ui, rc);
  platform::db::ShutdownEngine();
  return rc;
}
