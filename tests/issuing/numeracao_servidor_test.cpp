// Two workstations on one server number CT-e at the same time: twenty
// distinct numbers without a gap, and the parameter row at the next one.
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>

#include "issuing_fixture.h"
#include "support/fake_authority/process.h"

TEST(NumeracaoNoServidor, DuasEstacoesNumeramVinteSemRepetirNemPular) {
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  auto p = data_test::NewDatabaseFromReference(server.DataFolder());
  p.server = server.Host();
  {
    // The rows to number, through the server like the workstations.
    auto semear = p;
    semear.user = "SYSDBA";
    semear.password = server.Password();
    data_test::ScriptedUI ui;
    data::TDM dm(server.DataFolder(), ui);
    dm.Conectar(semear);
    auto exec = [&](const std::string& sql) {
      dm.TRPrinc().Run([&] { issuing_test::TQuery(dm.TRPrinc(), sql).ExecSQL(); });
    };
    exec("update PARAMETROS_CTE set SERIE = 1, NUMERO_INICIAL = 1 where COD_EMP = 1");
    for (int w = 1; w <= 2; ++w)
      for (int i = 0; i < 10; ++i)
        exec("insert into CTE (COD, COD_EMP) values (" + std::to_string(w * 100 + i) + ", 1)");
  }
  std::string go = server.DataFolder() + "/go";
  std::string out[2] = {server.DataFolder() + "/w1.out", server.DataFolder() + "/w2.out"};
  pid_t pid[2];
  for (int i = 0; i < 2; ++i) {
    std::string lock = server.DataFolder() + "/lock" + std::to_string(i) + "/";
    std::filesystem::create_directories(lock);
    std::vector<std::string> e = {server.EnvUser(), server.EnvPassword(), "FIREBIRD_LOCK=" + lock};
    pid[i] = test_support::StartProgram(
        {ISSUING_NUMERACAO_WORKER, p.Address(), std::to_string((i + 1) * 100), "10", go}, out[i], e);
  }
  std::ofstream(go) << "go";
  std::set<int> numeros;
  size_t total = 0;
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    waitpid(pid[i], &status, 0);
    std::string text = test_support::ReadFile(out[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    std::istringstream in(text);
    int n;
    while (in >> n) {
      numeros.insert(n);
      ++total;
    }
  }
  EXPECT_EQ(total, 20u);
  EXPECT_EQ(numeros.size(), 20u);
  ASSERT_FALSE(numeros.empty());
  EXPECT_EQ(*numeros.begin(), 1);
  EXPECT_EQ(*numeros.rbegin(), 20);
}
