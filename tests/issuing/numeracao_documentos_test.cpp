// The one numbering under the CT-e, the CT-e OS and the MDF-e, through each
// document's own operation: the next number and the series from the
// parameters, the gap question, a number already used, missing parameters,
// a row numbered already or missing; and two workstations on one server
// numbering twenty rows of each document, every number once and none skipped.
#include <set>
#include <sstream>

#include "banco_servidor.h"
#include "numeracao_documentos.h"

namespace {

using data::TNumeracao;
using issuing_test::kDocumentosNumerados;
using issuing_test::TDocNumerado;

class NumeracaoDosDocumentos : public issuing_test::Banco {
protected:
  // Rows 1..ultimo of series 2 numbered (keys from 1000), the parameter
  // giving `proximo` next, and the row 100 to number.
  void Prepara(const TDocNumerado& d, int ultimo, int proximo) {
    Exec(std::string("delete from ") + d.tabela + " where COD_EMP = 1 and " + d.chave + " >= 100");
    Exec(std::string("update PARAMETROS_CTE set ") + d.serie + " = 2, " + d.numero + " = " +
         std::to_string(d.Guardado(proximo)) + " where COD_EMP = 1");
    for (int i = 1; i <= ultimo; ++i)
      Exec(std::string("insert into ") + d.tabela + " (" + d.chave + ", COD_EMP, SERIE, NUMERO) values (" +
           std::to_string(1000 + i) + ", 1, 2, " + std::to_string(i) + ")");
    Exec(d.NovaLinha(100));
  }
  std::string Linha(const TDocNumerado& d) {
    return Valor(std::string("select coalesce(SERIE, 0) || '/' || coalesce(NUMERO, 0) from ") + d.tabela +
                 " where COD_EMP = 1 and " + d.chave + " = 100")
        .AsString();
  }
  int Parametro(const TDocNumerado& d) {
    return Valor(std::string("select ") + d.numero + " from PARAMETROS_CTE where COD_EMP = 1").AsInteger(-1);
  }
};

TEST_F(NumeracaoDosDocumentos, CadaDocumentoNumeraComoAntes) {
  enum class Msg { Nenhuma, Pulo, Repetido, SemParametros };
  struct Caso {
    const char* nome;
    int ultimo, proximo;
    std::deque<bool> respostas;
    TNumeracao resultado;
    const char* linha;
    int proximoDepois;  // the next number the parameter gives afterwards
    Msg mensagem;
  } casos[] = {
      {"in sequence", 14, 15, {}, TNumeracao::Numerada, "2/15", 16, Msg::Nenhuma},
      {"gap accepted", 12, 15, {true}, TNumeracao::Numerada, "2/15", 16, Msg::Pulo},
      {"gap refused", 12, 15, {false}, TNumeracao::Parada, "0/0", 15, Msg::Pulo},
      {"number in use", 15, 15, {}, TNumeracao::Parada, "0/0", 15, Msg::Repetido},
      {"first of the series", 0, 1, {}, TNumeracao::Numerada, "2/1", 2, Msg::Nenhuma},
  };
  for (const auto& d : kDocumentosNumerados) {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(d.nome) + ": " + c.nome);
      Prepara(d, c.ultimo, c.proximo);
      ui.shown.clear();
      ui.sim = c.respostas;
      EXPECT_EQ(d.numerar(*dm, 100), c.resultado);
      EXPECT_EQ(Linha(d), c.linha);
      EXPECT_EQ(Parametro(d), d.Guardado(c.proximoDepois));
      const std::string n = std::to_string(c.proximo);
      std::vector<std::string> esperadas;
      if (c.mensagem == Msg::Pulo)
        esperadas = {std::string(d.naEmissao) + "|Atenção! Existe um pulo de sequência no " + d.noTexto +
                     "!\rÚltimo número: " + std::to_string(c.ultimo) + "       Número Atual: " + n +
                     "\rDeseja continuar com essa emissão de " + d.naEmissao + "?"};
      if (c.mensagem == Msg::Repetido)
        esperadas = {std::string(d.noTexto) + "|Já existe " + d.noTexto + " com o número " + n +
                     ".\rFavor revisar o número da " + d.noTexto + " no cadastro da empresa.|"};
      EXPECT_EQ(ui.shown, esperadas);
    }
  }
}

TEST_F(NumeracaoDosDocumentos, LinhaNumeradaAusenteOuSemParametros) {
  for (const auto& d : kDocumentosNumerados) {
    SCOPED_TRACE(d.nome);
    Prepara(d, 14, 15);
    ui.shown.clear();
    ASSERT_EQ(d.numerar(*dm, 100), TNumeracao::Numerada);
    // Numbered once: a second call changes neither the row nor the parameter.
    EXPECT_EQ(d.numerar(*dm, 100), TNumeracao::JaNumerada);
    EXPECT_EQ(Linha(d), "2/15");
    EXPECT_EQ(Parametro(d), d.Guardado(16));
    EXPECT_EQ(d.numerar(*dm, 999), TNumeracao::Erro);  // no such row
    EXPECT_EQ(Parametro(d), d.Guardado(16));
    EXPECT_TRUE(ui.shown.empty());
  }
  // Without the company's parameter row nothing is numbered, whatever the document.
  Exec("delete from PARAMETROS_CTE where COD_EMP = 1");
  for (const auto& d : kDocumentosNumerados) {
    SCOPED_TRACE(d.nome);
    Exec(d.NovaLinha(101));
    ui.shown.clear();
    EXPECT_EQ(d.numerar(*dm, 101), TNumeracao::Parada);
    EXPECT_EQ(ui.shown, std::vector<std::string>{"Murvalta - Erros|Parametros não cadastrados|Cadastre os "
                                                 "parametros em configurações do CTe"});
    EXPECT_TRUE(Valor(std::string("select NUMERO from ") + d.tabela + " where COD_EMP = 1 and " + d.chave +
                      " = 101")
                    .IsNull());
  }
}

// The answer to the numbering's commit lost on the way back: each document's
// numbering reads the database again and finds its row numbered, the first
// number of the series taken once; numbering it again finds it numbered.
TEST(NumeracaoDosDocumentosNoServidor, UmCommitSemRespostaEhLidoDeNovo) {
  issuing_test::TBancoNoServidor banco;
  ASSERT_TRUE(banco.Abre(true)) << banco.Why();
  data::iEmp = 1;
  for (const auto& d : kDocumentosNumerados) {
    SCOPED_TRACE(d.nome);
    banco.Exec(std::string("update PARAMETROS_CTE set ") + d.serie + " = 2, " + d.numero + " = " +
               std::to_string(d.Guardado(1)) + " where COD_EMP = 1");
    banco.Exec(d.NovaLinha(100));
    const std::string linha = std::string("select SERIE * 1000 + NUMERO from ") + d.tabela + " where COD_EMP = 1 and " +
                              d.chave + " = 100";
    const std::string parametro = std::string("select ") + d.numero + " from PARAMETROS_CTE where COD_EMP = 1";
    banco.relay->Corta(test_support::TPasso::Commit, true);
    EXPECT_EQ(d.numerar(*banco.dm, 100), TNumeracao::Numerada);
    EXPECT_TRUE(banco.relay->Cortou());
    EXPECT_EQ(banco.Valor(linha), 2001);
    EXPECT_EQ(banco.Valor(parametro), d.Guardado(2));
    EXPECT_EQ(d.numerar(*banco.dm, 100), TNumeracao::JaNumerada);
    EXPECT_EQ(banco.Valor(parametro), d.Guardado(2));
    EXPECT_TRUE(banco.ui.shown.empty()) << banco.ui.shown.front();
  }
  data::LimpaContextoLogin();
}

TEST(NumeracaoDosDocumentosNoServidor, DuasEstacoesNumeramVinteDeCadaSemRepetirNemPular) {
  issuing_test::TBancoNoServidor banco;
  ASSERT_TRUE(banco.Abre()) << banco.Why();
  auto& server = banco.server;
  const auto& p = banco.p;
  auto exec = [&](const std::string& sql) { banco.Exec(sql); };
  auto valor = [&](const std::string& sql) { return banco.Valor(sql); };
  for (const auto& d : kDocumentosNumerados) {
    SCOPED_TRACE(d.nome);
    exec(std::string("update PARAMETROS_CTE set ") + d.serie + " = 1, " + d.numero + " = " +
         std::to_string(d.Guardado(1)) + " where COD_EMP = 1");
    for (int w = 1; w <= 2; ++w)
      for (int i = 0; i < 10; ++i) exec(d.NovaLinha(w * 100 + i));
    const std::string go = server.DataFolder() + "/go-" + d.nome;
    std::vector<std::vector<std::string>> argumentos;
    for (int w = 1; w <= 2; ++w)
      argumentos.push_back({ISSUING_NUMERACAO_DOCUMENTOS_WORKER, p.Address(), d.nome, std::to_string(w * 100), "10", go});
    std::vector<int> numeros;
    for (const auto& estacao : issuing_test::RodaEstacoes(server, d.nome, argumentos, go)) {
      EXPECT_TRUE(estacao.ok) << estacao.saida;
      EXPECT_EQ(estacao.saida.find("error"), std::string::npos) << estacao.saida;
      std::istringstream in(estacao.saida);
      for (int n; in >> n;) numeros.push_back(n);
    }
    const std::set<int> distintos(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros.size(), 20u);
    EXPECT_EQ(distintos.size(), 20u);
    ASSERT_FALSE(distintos.empty());
    EXPECT_EQ(*distintos.begin(), 1);
    EXPECT_EQ(*distintos.rbegin(), 20);
    // What the database holds, read apart from what the workstations printed.
    EXPECT_EQ(valor(std::string("select count(distinct NUMERO) from ") + d.tabela + " where COD_EMP = 1 and SERIE = 1"), 20);
    EXPECT_EQ(valor(std::string("select ") + d.numero + " from PARAMETROS_CTE where COD_EMP = 1"), d.Guardado(21));
  }
}

}  // namespace
