// What `scripts/run.sh --demo` lays gives a CT-e that goes through: the
// set-up program on a fresh program folder, the fake authority authorising
// what it receives, then "Enviar" and the status repair over the demo's own
// settings, certificate store and service-address file.
#include <gtest/gtest.h>

#include <fstream>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "issuing_fixture.h"
#include "platform/certstore/certstore.h"
#include "platform/db/query.h"
#include "platform/util/text.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"

namespace {

namespace fs = std::filesystem;
namespace cs = platform::certstore;

std::string Ler(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Demo, OProgramaDaDemonstracaoLevaOCteAteAutorizado) {
  for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
  const std::string folder = test_support::FirebirdProcess::Instance().NewFolder("demo");
  const std::string pasta = folder + "/demo/";
  fs::create_directories(pasta);
  const std::string bin = DATA_TEST_BIN_DIR;
  for (const char* f : {"BaseNova", "SchemasCTe", "SchemasMDFe", "versaoCTE.txt", "versao.txt"})
    if (fs::exists(bin + "/" + f)) fs::create_symlink(bin + "/" + f, pasta + f);

  fs::create_directories(folder + "/pki");
  const auto pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
  test_support::TFakeAuthorityOptions o;
  o.WorkFolder = folder + "/fake";
  fs::create_directories(o.WorkFolder);
  o.ServerCert = pki.ServerCert;
  o.ServerKey = pki.ServerKey;
  o.ClientCA = dunel::test::PkiFile("ca.pem");
  o.Answers = folder + "/answers";  // none: every answer is the authority's own
  fs::create_directories(o.Answers);
  o.AuthoriseCte = true;
  o.MaxSeconds = 120;
  test_support::TFakeAuthority fake(o);

  // The set-up, as the script runs it (twice: the second run only refreshes).
  const std::string usuario = folder + "/usuario";
  for (int vez = 0; vez < 2; ++vez) {
    const std::string log = folder + "/demo" + std::to_string(vez) + ".log";
    const int rc = test_support::RunProgram(
        {ISSUING_DEMO_SETUP, pasta, dunel::test::PkiFile("empresa.pfx"), dunel::test::PkiFile("password.txt"),
         pki.CA, fake.BaseURL()},
        log, {"XDG_DATA_HOME=" + usuario, "DUNEL_ADMIN_USUARIO=DEMO", "DUNEL_ADMIN_SENHA=uma senha gerada"});
    ASSERT_EQ(rc, 0) << Ler(log);
  }
  // Every service address at the fake authority (the QR-code pages are no services).
  std::string servicos = Ler(pasta + "VAZaCTeServicos.ini");
  EXPECT_NE(servicos.find(fake.BaseURL()), std::string::npos);
  for (size_t i; (i = servicos.find(fake.BaseURL())) != std::string::npos;) servicos.erase(i, fake.BaseURL().size());
  EXPECT_EQ(servicos.find("https://"), std::string::npos);

  // The program over that folder, as the login and the company choice leave it.
  cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, usuario + "/Dunel/certstore");
  {
    issuing_test::Respostas ui;
    data::TDM dm(pasta, ui);
    ASSERT_TRUE(dm.DataModuleCreate());
    data::iEmp = 1;
    data::sCNPJEmpresa = "12.345.678/0001-95";
    {
      platform::db::TQuery q(dm.TRAux(), "select count(*) from USUARIO where upper(NOME_USU) = 'DEMO'");
      q.Open();
      EXPECT_EQ(q.Field(0).AsInteger(), 1);
    }
    dm.CTe().Configuracoes().Arquivos().SetIniServicos(pasta + "VAZaCTeServicos.ini");
    app::TdmFuncoesCte funcoes(dm);
    int impressoes = 0;
    funcoes.ImprimirDACTE = [&](cte::Conhecimento&) { ++impressoes; };
    std::vector<std::string> visor;
    funcoes.MostraErrosValidacao = [&](const std::string& a, const std::string&, const std::string& e) {
      visor.push_back(a + "\n" + e);
    };
    app::TEnviarCte envio(dm, funcoes);
    envio.btnValidarClick(1);
    std::string mostradas;
    for (const auto& m : ui.shown) mostradas += m + "\n";
    for (const auto& v : visor) mostradas += v + "\n";
    ASSERT_EQ(funcoes.UltimoResultado(), app::TResultadoEnvio::Autorizado) << mostradas;
    EXPECT_EQ(impressoes, 1);
    auto texto = [&](const std::string& campo) {
      platform::db::TQuery q(dm.TRAux(), "select " + campo + " from CTE where COD_EMP = 1 and COD = 1");
      q.Open();
      return q.Field(0).AsString();
    };
    EXPECT_EQ(texto("NUMERO"), "1");
    EXPECT_EQ(texto("PROTOCOLO"), "135200000000001");
    EXPECT_EQ(texto("ENVIO_STATUS_RECEBIDO"), "S");
    // The repair asks the same authority, which knows the document.
    ui.shown.clear();
    envio.btnValidarClick(1);
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0], "Emissor de CTe|CT-e Já Transmitido deseja Corrigir?");
    EXPECT_EQ(ui.shown[1], "Emissor de CTe|100: Autorizado o uso do CT-e|");
    EXPECT_EQ(texto("PROTOCOLO"), "135200000000001");
    data::LimpaContextoLogin();
  }
  cs::SetStoreRoot(cs::TStoreLocation::CurrentUser, "");
}
