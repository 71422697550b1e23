// Two workstations on one private server: wizards saving at the same time
// keep every manifest, and MDF-e numbering gives each number once, no gap.
#include <set>
#include <sstream>

#include "banco_servidor.h"

namespace {

struct Resultado {
  // Codes or numbers in reading order, the first station's before the second's, with duplicates
  // kept so that a repeated number shows up as a set smaller than the vector.
  std::vector<int> valores;
  std::string erros;
};

// Runs the two workstations at once and collects what they printed.
Resultado DuasEstacoes(test_support::FirebirdServer& server, const platform::db::TConnectionParams& p,
                       const std::string& modo, int count) {
  Resultado r;
  // Each mode waits on its own go file, so one left by the "gravar" run cannot release the
  // "numerar" stations early.
  const std::string go = server.DataFolder() + "/go-" + modo;
  std::vector<std::vector<std::string>> argumentos;
  // The stations get 100 and 200 as their first row, so with a count of 10 they work on 100..109
  // and 200..209 and never share a row.
  for (int i = 0; i < 2; ++i)
    argumentos.push_back(
        {ISSUING_MDFE_WORKER, p.Address(), modo, std::to_string((i + 1) * 100), std::to_string(count), go});
  for (const auto& estacao : issuing_test::RodaEstacoes(server, modo, argumentos, go)) {
    const std::string& text = estacao.saida;
    // A failed station adds its whole output to erros, but the numbers it did print are still
    // collected below.
    if (!estacao.ok || text.find("error") != std::string::npos) r.erros += text;
    // Reading stops at the first word that is not an integer; numbers after it are lost and the
    // callers' size check fails.
    std::istringstream in(text);
    int n;
    while (in >> n) r.valores.push_back(n);
  }
  return r;
}

}  // namespace

TEST(MDFeNoServidor, AssistentesSimultaneosENumeracao) {
  issuing_test::TBancoNoServidor banco;
  ASSERT_TRUE(banco.Abre()) << banco.Why();
  auto& server = banco.server;
  const auto& p = banco.p;
  auto exec = [&](const std::string& sql) { banco.Exec(sql); };
  auto valor = [&](const std::string& sql) { return banco.Valor(sql); };

  const Resultado w = DuasEstacoes(server, p, "gravar", 10);
  EXPECT_TRUE(w.erros.empty()) << w.erros;
  EXPECT_EQ(w.valores.size(), 20u);
  EXPECT_EQ(std::set<int>(w.valores.begin(), w.valores.end()).size(), 20u);
  EXPECT_EQ(valor("select count(*) from MDFE_NEW"), 20);
  EXPECT_EQ(valor("select count(*) from MDFE_NEW_PERCURSO"), 20);
  // INFO_ADD carries each station's first argument, "estacao 100" or "estacao 200", so two
  // distinct values prove that rows of both stations survived.
  EXPECT_EQ(valor("select count(distinct INFO_ADD) from MDFE_NEW"), 2);

  // MDFE_NUMERO holds the last number given, not the next: 0 makes 1 the first number, and twenty
  // rows leave it at 20.
  exec("update PARAMETROS_CTE set MDFE_SERIE = 1, MDFE_NUMERO = 0 where COD_EMP = 1");
  for (int w2 = 1; w2 <= 2; ++w2)
    for (int i = 0; i < 10; ++i)
      exec("insert into MDFE_NEW (CODIGO, COD_EMP, MODULO) values (" + std::to_string(w2 * 100 + i) + ", 1, 1)");
  const Resultado n = DuasEstacoes(server, p, "numerar", 10);
  EXPECT_TRUE(n.erros.empty()) << n.erros;
  const std::set<int> numeros(n.valores.begin(), n.valores.end());
  EXPECT_EQ(n.valores.size(), 20u);
  EXPECT_EQ(numeros.size(), 20u);
  // Stops here when nothing was read, since begin and rbegin of an empty set must not be
  // dereferenced. Twenty distinct values running from 1 to 20 leave no room for a gap.
  ASSERT_FALSE(numeros.empty());
  EXPECT_EQ(*numeros.begin(), 1);
  EXPECT_EQ(*numeros.rbegin(), 20);
  EXPECT_EQ(valor("select MDFE_NUMERO from PARAMETROS_CTE where COD_EMP = 1"), 20);
}
