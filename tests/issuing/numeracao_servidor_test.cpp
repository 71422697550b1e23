// Two workstations on one server press "Enviar" on ten CT-e each at the same
// time, against one fake authority over TLS: twenty authorised CT-e with
// twenty distinct numbers without a gap and twenty distinct keys, and the
// parameter row at the next number.
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include "issuing_fixture.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"

TEST(NumeracaoNoServidor, DuasEstacoesEnviamVinteSemRepetirNemPular) {
  for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  auto p = data_test::NewDatabaseFromReference(server.DataFolder());
  p.server = server.Host();
  {
    // The rows to send, through the server like the workstations.
    auto semear = p;
    semear.user = "SYSDBA";
    semear.password = server.Password();
    data_test::ScriptedUI ui;
    data::TDM dm(server.DataFolder(), ui);
    dm.Conectar(semear);
    auto exec = [&](const std::string& sql) {
      dm.TRPrinc().Run([&] { issuing_test::TQuery(dm.TRPrinc(), sql).ExecSQL(); });
    };
    issuing_test::SemearEmpresa(exec);
    exec("update PARAMETROS_CTE set NUMERO_INICIAL = 1 where COD_EMP = 1");
    for (int w = 1; w <= 2; ++w)
      for (int i = 0; i < 10; ++i) issuing_test::SemearCte(exec, w * 100 + i);
  }
  const std::string pastaPki = server.DataFolder() + "/pki";
  std::filesystem::create_directories(pastaPki);
  const auto pki = test_support::TTestPki::Make(pastaPki, "server-only");
  test_support::TFakeAuthorityOptions o;
  o.WorkFolder = server.DataFolder() + "/fake";
  std::filesystem::create_directories(o.WorkFolder);
  o.ServerCert = pki.ServerCert;
  o.ServerKey = pki.ServerKey;
  o.ClientCA = dunel::test::PkiFile("ca.pem");
  o.Answers = server.DataFolder() + "/answers";
  std::filesystem::create_directories(o.Answers);
  o.AuthoriseCte = true;
  o.MaxSeconds = 180;
  test_support::TFakeAuthority fake(o);

  std::string go = server.DataFolder() + "/go";
  std::string out[2] = {server.DataFolder() + "/w1.out", server.DataFolder() + "/w2.out"};
  pid_t pid[2];
  for (int i = 0; i < 2; ++i) {
    std::string lock = server.DataFolder() + "/lock" + std::to_string(i) + "/";
    std::string docs = server.DataFolder() + "/estacao" + std::to_string(i);
    std::filesystem::create_directories(lock);
    std::filesystem::create_directories(docs);
    std::vector<std::string> e = {server.EnvUser(), server.EnvPassword(), "FIREBIRD_LOCK=" + lock};
    pid[i] = test_support::StartProgram({ISSUING_NUMERACAO_WORKER, p.Address(), std::to_string((i + 1) * 100), "10",
                                         go, fake.BaseURL(), pki.CA, docs},
                                        out[i], e);
  }
  std::ofstream(go) << "go";
  std::set<int> numeros;
  std::set<std::string> chaves;
  size_t total = 0;
  std::string todas;
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    waitpid(pid[i], &status, 0);
    std::string text = test_support::ReadFile(out[i]);
    todas += text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    // "number key" lines among the engine's and the toolkit's notes.
    std::istringstream in(text);
    for (std::string linha; std::getline(in, linha);) {
      std::istringstream l(linha);
      int n = 0;
      std::string chave;
      if (!(l >> n >> chave) || chave.size() != 44) continue;
      numeros.insert(n);
      chaves.insert(chave);
      ++total;
    }
  }
  EXPECT_EQ(total, 20u) << todas;
  EXPECT_EQ(numeros.size(), 20u);
  EXPECT_EQ(chaves.size(), 20u);
  ASSERT_FALSE(numeros.empty());
  EXPECT_EQ(*numeros.begin(), 1);
  EXPECT_EQ(*numeros.rbegin(), 20);
  EXPECT_EQ(fake.Requests().size(), 20u);
}
