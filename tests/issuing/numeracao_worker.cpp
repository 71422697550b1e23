// One workstation of the numbering test: once the file `go` exists, presses
// "Enviar" on the CT-e rows `first` to `first + count - 1` of company 1 on
// the database at `address` (credentials from ISC_USER / ISC_PASSWORD),
// sending each to the fake authority at `authority` (trusted through `ca`)
// with the test certificate, and prints the number and the key of each
// authorised CT-e.
#include <filesystem>
#include <iostream>

#include <QGuiApplication>

#include "cte/support/ws_servicos_test_support.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "data/scripted_ui.h"
#include "dfe/ssl/facade.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "estacoes.h"
#include "platform/db/query.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: issuing_numeracao_worker <address> <first> <count> <go file> <authority> <ca> <folder>\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);  // the DACTE's PDF
  data_test::ScriptedUI ui;
  int rc = 0;
  try {
    data::TDM dm(argv[7], ui);
    dm.Conectar(platform::db::TConnectionParams::FromAddress(argv[1]));
    data::iEmp = 1;
    data::sCNPJEmpresa = "12345678000195";
    auto& cte = dm.CTe();
    cte_ws_test::Configurar(cte, argv[7], cte::TVersaoCTe::ve400, argv[5]);
    cte.Configuracoes().WebServices().Params = cte_ws_servicos_test::TabelaCompleta(argv[5]);
    cte.Configuracoes().Arquivos().SalvarApenasCTeProcessados = false;
    cte.Configuracoes().Geral().SetFormatoAlerta("%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%");
    cte.SSL().CABundle = argv[6];
    cte.SetMAIL(nullptr);
    dm.DACQR().SetPathPDF(std::string(argv[7]) + "/pdf");
    app::TdmFuncoesCte funcoes(dm);
    funcoes.CarregaParametros = {};
    funcoes.ImprimirDACTE = [](cte::Conhecimento&) {};
    app::TEnviarCte envio(dm, funcoes);
    envio.CarregaParametros = {};
    issuing_test::EsperaLargada(argv[4]);
    const int first = std::stoi(argv[2]), count = std::stoi(argv[3]);
    for (int cod = first; cod < first + count; ++cod) {
      envio.btnValidarClick(cod);
      if (funcoes.UltimoResultado() != app::TResultadoEnvio::Autorizado) {
        std::cerr << "error: CT-e " << cod << " not authorised\n";
        rc = 1;
        continue;
      }
      platform::db::TQuery q(dm.TRAux(), "select NUMERO, ENVIO_CHAVE from CTE where COD_EMP = 1 and COD = :cod");
      q.ParamByName("cod") = cod;
      q.Open();
      std::cout << q.FieldByName("NUMERO").AsInteger() << " " << q.FieldByName("ENVIO_CHAVE").AsString() << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    rc = 1;
  }
  rc = issuing_test::FimDaEstacao(ui, rc);
  platform::db::ShutdownEngine();
  return rc;
}
