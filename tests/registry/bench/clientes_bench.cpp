// Benchmark (not a test): the time to open the customer registration's list
// and to search it, with 100,000 customers by default; exit status 1 when the
// incremental search misses its goal.
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <filesystem>

#include "data/dm.h"
#include "data/login_context.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "registry/pessoas/cad_cliente.h"
#include "shell/dialogos/ask_inform.h"

namespace {
double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string pasta = test_support::FirebirdProcess::Instance().NewFolder("bench");
  auto params = data_test::NewDatabaseFromReference(pasta);
  app::ScriptedAskInform ai;
  bool ok = true;
  {
    // This block ends before ShutdownEngine, so the screens and the data module are destroyed
    // while the engine still runs.
    data::TDM dm(pasta, ai);
    dm.Conectar(params);
    data::iCodUsu = 1;
    // Finds the smallest side whose square reaches n: for 100,000 it is 317, as 316 squared is
    // 99,856. The cross join then yields 100,489 pairs and the WHERE cuts them to n. MUNICIPIOS
    // must hold at least that many rows.
    int lado = 1;
    while (lado * lado < n) ++lado;
    // Rows written by the engine itself, in one statement: numbered pairs of municipalities.
    platform::db::TQuery(dm.TRPrinc(),
                         "INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI, NOME_FANTASIA) "
                         "SELECT N, 'J', 'CLIENTE DE TESTE NUMERO ' || N, '11.222.333/0001-81', 'FANTASIA ' || N FROM "
                         "(SELECT ROW_NUMBER() OVER () AS N FROM (SELECT FIRST " + std::to_string(lado) +
                             " 1 AS X FROM MUNICIPIOS) A CROSS JOIN (SELECT FIRST " + std::to_string(lado) +
                             " 1 AS X FROM MUNICIPIOS) B) WHERE N <= " + std::to_string(n))
        .ExecSQL();

    // The clock covers building the screen as well as showing it.
    auto t0 = std::chrono::steady_clock::now();
    registry::TCadClienteLogic tela(dm, ai);
    tela.FormShow();
    auto t1 = std::chrono::steady_clock::now();
    std::printf("customer list of %d customers opened: %.1f ms, %d rows read\n", n, Ms(t0, t1),
                tela.QCLiente().RecordCount());

    // The name column is chosen before the clock starts, so only the filter is timed.
    tela.VisualizaConsultaTitleClick(1);
    auto t2 = std::chrono::steady_clock::now();
    // By default this looks for "NUMERO 99993"; a longer number starting with those digits would
    // exceed n, so one row matches.
    tela.btnFiltroClick("NUMERO " + std::to_string(n - 7));
    auto t3 = std::chrono::steady_clock::now();
    std::printf("filter by name (one match among %d): %.1f ms, %d rows\n", n, Ms(t2, t3), tela.QCLiente().RecordCount());

    // "Busca Fina" from a list just opened (its first page read), each run
    // on the list opened afresh: the median of five.
    std::vector<double> buscas;
    for (int i = 0; i < 5; ++i) {
      // Clearing the filter reopens the list outside the timed span, so no run profits from rows
      // the previous search read.
      tela.btnFiltroClick("");
      auto t4 = std::chrono::steady_clock::now();
      tela.LocalizarChange("CLIENTE DE TESTE NUMERO " + std::to_string(n / 2));
      auto t5 = std::chrono::steady_clock::now();
      buscas.push_back(Ms(t4, t5));
      // COD_CLI equals the number in the name, which makes the landing row checkable. A wrong row
      // ends the run with status 1, since its time would mean nothing.
      if (tela.QCLiente().FieldByName("COD_CLI").AsInteger() != n / 2) {
        std::printf("incremental search stood on the wrong row: %d\n", tela.QCLiente().RecNo() + 1);
        return 1;
      }
    }
    std::sort(buscas.begin(), buscas.end());
    // Index 2 of the five sorted times, so a single slow run cannot decide the result.
    const double busca = buscas[buscas.size() / 2];
    // Only this time sets the exit status; the others are just printed.
    ok = busca < 100;
    std::printf("incremental search to row %d: %.1f ms  %s (goal < 100 ms)\n", tela.QCLiente().RecNo() + 1, busca,
                ok ? "ok" : "FAIL");

    registry::TConsNovoLogic consulta(dm, registry::ConfigConsCli());
    consulta.FormShow();
    consulta.ComboConsChange(1);
    // With the default count, 1,111 names contain this text: 99, 990 to 999, 9900 to 9999 and
    // 99000 to 99999.
    consulta.SetEdtCons("NUMERO 99");
    auto t6 = std::chrono::steady_clock::now();
    consulta.BtnOKClick();
    auto t7 = std::chrono::steady_clock::now();
    std::printf("customer lookup by name, first page: %.1f ms, %d rows read\n", Ms(t6, t7),
                consulta.Dados().RecordCount());
    consulta.FormClose();
  }
  platform::db::ShutdownEngine();
  return ok ? 0 : 1;
}
