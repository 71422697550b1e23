// The time our side spends on one CT-e of "Enviar" (fill, sign, validate,
// save, store, print), beside the time the authority took (the round trip
// over TLS to the fake authority on 127.0.0.1), over N sends (100 by
// default) of seeded CT-e on an embedded database.
//
//   issuing_envio_bench [sends]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>

#include "cte/conhecimentos.h"
#include "cte/support/ws_servicos_test_support.h"
#include "dfe/ssl/facade.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing_fixture.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"

namespace {

using namespace cte_ws_servicos_test;
using relogio = std::chrono::steady_clock;

struct Bancada : issuing_test::Banco {
  void TestBody() override {}
  using Banco::Configurar;
  using Banco::Exec;
  using Banco::SetUp;
  using Banco::TearDown;
  using Banco::Texto;
  using Banco::Valor;
  using Banco::dm;
  using Banco::folder;
  using Banco::funcoes;
  using Banco::ui;
  using Banco::viewer;
};

double Meio(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("DUNEL_SOURCE_DIR", DATA_TEST_SOURCE_DIR, 0);  // the shipped schemas
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);

  Bancada b;
  b.SetUp();
  std::filesystem::create_directories(b.folder + "/pki");
  const auto pki = test_support::TTestPki::Make(b.folder + "/pki", "server-only");
  test_support::TFakeAuthorityOptions o;
  o.WorkFolder = b.folder + "/fake";
  std::filesystem::create_directories(o.WorkFolder);
  o.ServerCert = pki.ServerCert;
  o.ServerKey = pki.ServerKey;
  o.ClientCA = dunel::test::PkiFile("ca.pem");
  o.Answers = b.folder + "/answers";
  std::filesystem::create_directories(o.Answers);
  o.MaxSeconds = 600;
  o.MaxRequests = n + 10;
  o.AuthoriseCte = true;  // every CT-e it receives, with a protocol naming it
  test_support::TFakeAuthority fake(o);
  b.Configurar(fake.BaseURL());
  auto& cte = b.dm->CTe();
  cte.Configuracoes().WebServices().Params = TabelaCompleta(fake.BaseURL());
  cte.SSL().CABundle = pki.CA;
  // No mail: the figure is the document's road.
  b.Exec("update CLIENTE set EMAIL_CLI = null");
  // N - 1 copies of the seeded CT-e 1 with its children, coded after every
  // CT-e the fixture already holds (it seeds a numbered one of its own).
  std::vector<int> codigos{1};
  int proximo = b.Valor("select max(COD) from CTE").AsInteger() + 1;
  const std::string colunas =
      "COD_EMP, CFOP, MODO, TIPO_SERVICO, INI_IBGE, FIM_IBGE, RETIRA, CST, P_ICMS, BC, V_ICMS, VALOR_PRESTACAO, "
      "VALOR_RECEBER, COD_REMETENTE, COD_DESTINATARIO, REMETENTE, COM_DESTINATARIO, COM_TOMADOR, MODELO, CARGA_VALOR, "
      "CARGA_PRODUTO_PRED, RNTRC, OBS";
  for (int i = 2; i <= n; ++i) {
    codigos.push_back(proximo++);
    const std::string c = std::to_string(codigos.back());
    b.Exec("insert into CTE (COD, " + colunas + ") select " + c + ", " + colunas + " from CTE where COD = 1");
    for (const char* t : {"CTE_SERVICOS", "CTE_CARGA", "CTE_NOTAS"}) {
      const std::string filhos = std::string(t) == "CTE_SERVICOS" ? "COD_EMP, ORDEM, DESCRICAO, VALOR"
                                 : std::string(t) == "CTE_CARGA"  ? "COD_EMP, ORDEM, UNIDADE, QUANTIDADE, DESCRICAO"
                                                                  : "COD_EMP, ORDEM, NF_TIPO, NFE_CHAVE";
      b.Exec(std::string("insert into ") + t + " (COD_CTE, " + filhos + ") select " + c + ", " + filhos + " from " +
             t + " where COD_CTE = 1");
    }
  }
  b.Exec("update PARAMETROS_CTE set NUMERO_INICIAL = 10");

  app::TEnviarCte envio(*b.dm, *b.funcoes);
  envio.CarregaParametros = {};
  static const char* const kEtapas[] = {"preencher", "assinar", "validar", "gravar", "transmitir", "registrar",
                                        "imprimir"};
  std::map<std::string, std::vector<double>> tempos;
  std::vector<double> nosso, total;
  auto marca = relogio::now();
  b.funcoes->Etapa = [&](const char* e) {
    const auto agora = relogio::now();
    tempos[e].push_back(std::chrono::duration<double, std::milli>(agora - marca).count());
    marca = agora;
  };
  int autorizados = 0;
  for (int i = 1; i <= n; ++i) {
    const auto inicio = relogio::now();
    marca = inicio;
    envio.btnValidarClick(codigos[static_cast<size_t>(i - 1)]);  // numbering and the whole send
    const double ms = std::chrono::duration<double, std::milli>(relogio::now() - inicio).count();
    total.push_back(ms);
    nosso.push_back(ms - (tempos["transmitir"].empty() ? 0 : tempos["transmitir"].back()));
    if (b.funcoes->UltimoResultado() == app::TResultadoEnvio::Autorizado) ++autorizados;
  }
  std::printf("issuing_envio_bench: %d CT-e sent to the fake authority over TLS, %d authorised\n", n, autorizados);
  std::printf("  per CT-e, median of %d (ms):\n", n);
  const char* nomes[] = {"fill (with numbering)", "generate and sign", "validate (XSD)", "save XML and key",
                         "authority (TLS round trip)", "store flags, protocol, XML", "print PDF"};
  for (size_t k = 0; k < std::size(kEtapas); ++k)
    std::printf("    %-34s %8.2f\n", nomes[k], Meio(tempos[kEtapas[k]]));
  std::printf("  our side per CT-e: %.2f ms (median), the authority's: %.2f ms (median), whole send %.2f ms\n",
              Meio(nosso), Meio(tempos["transmitir"]), Meio(total));
  if (autorizados != n) {
    // Say why, so a failing figure is not mistaken for a slow one.
    for (const auto& m : b.ui.shown) std::printf("  message: %s\n", m.c_str());
    for (const auto& v : b.viewer) std::printf("  validation: %s\n", v.erros.c_str());
  }
  b.funcoes->Etapa = {};
  b.TearDown();
  return autorizados == n ? 0 : 1;
}
