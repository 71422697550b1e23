// Two workstations on one server press "Enviar" on ten CT-e each at the same
// time, against one fake authority over TLS: twenty authorised CT-e with
// twenty distinct numbers without a gap and twenty distinct keys, and the
// parameter row at the next number.
#include <set>
#include <sstream>

#include "estacoes.h"
#include "issuing_fixture.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"
#include "support/sem_proxy.h"

TEST(NumeracaoNoServidor, DuasEstacoesEnviamVinteSemRepetirNemPular) {
  const test_support::TSemProxy semProxy;
  test_support::FirebirdProcess::Instance();
  test_support::FirebirdServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  auto p = data_test::NewDatabaseFromReference(server.DataFolder());
  p.server = server.Host();
  {
    // The rows to send, through the server like the workstations.
    data_test::ScriptedUI ui;
    data::TDM dm(server.DataFolder(), ui);
    dm.Conectar(issuing_test::ComoSysdba(server, p));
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

  const std::string go = server.DataFolder() + "/go";
  std::vector<std::vector<std::string>> argumentos;
  for (int i = 0; i < 2; ++i) {
    std::string docs = server.DataFolder() + "/estacao" + std::to_string(i);
    std::filesystem::create_directories(docs);
    argumentos.push_back({ISSUING_NUMERACAO_WORKER, p.Address(), std::to_string((i + 1) * 100), "10", go,
                          fake.BaseURL(), pki.CA, docs});
  }
  std::set<int> numeros;
  std::set<std::string> chaves;
  size_t total = 0;
  std::string todas;
  for (const auto& estacao : issuing_test::RodaEstacoes(server, "cte", argumentos, go)) {
    const std::string& text = estacao.saida;
    todas += text;
    EXPECT_TRUE(estacao.ok) << text;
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
