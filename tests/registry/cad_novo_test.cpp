// The base registration: toolbar by state, rights before every change, the
// filter and the search, closing with a pending change.
#include "registry/pessoas/cad_cliente.h"

#include <functional>
#include <memory>

#include "registry/acesso/cad_usuario.h"
#include "registry/fiscal/cad_cfop.h"
#include "registry/frota/cad_siglas.h"
#include "registry/frota/cad_veiculos.h"
#include "registry/pessoas/cad_funcionario.h"
#include "registry/viagens/cad_viagem.h"
#include "platform/util/text/text.h"
#include "registry_fixture.h"

namespace {

using namespace registry;
using platform::db::TDataSetState;
using registry_test::Cadastro;

constexpr const char* kSemPermissao = "INFO|Murvalta - Permissões|Você não tem permissão para esta função";

TEST(Barra, FollowsTheDatasetState) {
  struct Caso {
    TDataSetState estado;
    TBarra barra;
  } casos[] = {
      {TDataSetState::dsInactive, {false, false, false, false, false, false}},
      {TDataSetState::dsBrowse, {true, false, false, true, true, true}},
      {TDataSetState::dsInsert, {false, true, true, false, true, false}},
      {TDataSetState::dsEdit, {false, true, true, false, true, false}},
  };
  for (const auto& c : casos) EXPECT_EQ(BarraPara(c.estado), c.barra) << static_cast<int>(c.estado);
}

class CadNovo : public Cadastro {
protected:
  static std::string Repete(const std::string& s, int vezes) {
    std::string r;
    for (int i = 0; i < vezes; ++i) r += s;
    return r;
  }
  void Clientes() {
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, NOME_FANTASIA) VALUES (1, 'J', 'ALFA TRANSPORTES', 'ALFA')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (2, 'F', 'beto silva')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, NOME_FANTASIA) VALUES (3, 'J', 'GAMA O''BRIEN', 'GAMA')");
  }
};

TEST_F(CadNovo, RefusedRightsCancelAtOnceAndWriteNothing) {
  Clientes();
  Entra(2);  // the clerk's group has no row for the screen: every change refused
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  t.novoClick();
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Ultima(), kSemPermissao);
  EXPECT_EQ(t.Pagina(), 0);
  t.alterarClick();
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsBrowse);
  ai_.registros.clear();
  t.excluirClick();
  EXPECT_EQ(Ultima(), kSemPermissao);  // refused before any question
  EXPECT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE"), "3");

  Direitos(data::funcoes::Clientes, "S", "N", "N");
  ai_.registros.clear();
  t.novoClick();
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsInsert);
  EXPECT_EQ(t.Barra(), (TBarra{false, true, true, false, true, false}));
  EXPECT_TRUE(ai_.registros.empty());
}

TEST_F(CadNovo, SuperGroupPassesAndDeleteAsksFirst) {
  Clientes();
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  ai_.respostas = {false};
  t.excluirClick();
  EXPECT_EQ(Ultima(), "PERGUNTA|Murvalta|Tem certeza que deseja excluir este registro?");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE"), "3");
  ai_.respostas = {true};
  t.excluirClick();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE"), "2");
}

// Each right alone lets exactly its own action through, on every screen
// built on the base: "I" only a new row, "A" only a change, "E" only a delete.
TEST_F(CadNovo, EachRightAloneAllowsOnlyItsOwnActionOnEveryScreen) {
  using Fabrica = std::function<std::unique_ptr<TCadNovoLogic>()>;
  struct Tela {
    const char* nome;
    Fabrica abre;
    std::vector<std::string> linhas;  // the row the screen shows first (written again after a delete)
    const char* conta;                // counts its rows
  };
  const Tela telas[] = {
      {"customers", [&] { return std::make_unique<TCadClienteLogic>(*dm_, ai_); },
       {"UPDATE OR INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (1, 'J', 'ALFA')"}, "SELECT COUNT(*) FROM CLIENTE"},
      {"employees", [&] { return std::make_unique<TCadFuncionarioLogic>(*dm_, ai_); },
       {"UPDATE OR INSERT INTO FUNCIONARIO (COD_FUN, NOME_FUN) VALUES (1, 'ANA')"}, "SELECT COUNT(*) FROM FUNCIONARIO"},
      {"vehicles", [&] { return std::make_unique<TCadVeiculosLogic>(*dm_, ai_); },
       {"UPDATE OR INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')"}, "SELECT COUNT(*) FROM VEICULOS"},
      {"CFOP", [&] { return std::make_unique<TCadCFOPLogic>(*dm_, ai_); }, {}, "SELECT COUNT(*) FROM CFOP"},
      {"users", [&] { return std::make_unique<TCadUsuarioLogic>(*dm_, ai_); }, {}, "SELECT COUNT(*) FROM USUARIO"},
      {"abbreviations", [&] { return std::make_unique<TCadSiglasLogic>(*dm_, ai_); },
       {"UPDATE OR INSERT INTO CTE_SIGLAS (COD_EMP, SIGLA, ENDERECO) VALUES (1, 'CWB', 'Curitiba')"},
       "SELECT COUNT(*) FROM CTE_SIGLAS"},
      {"trips", [&] { return std::make_unique<TCadViagemLogic>(*dm_, ai_); },
       {"UPDATE OR INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')",
        "UPDATE OR INSERT INTO VIAGEM (COD_EMP, COD_VIAGEM, COD_VEICULO, DATA_SAIDA) VALUES (1, 1, 1, '2026-01-01')"},
       "SELECT COUNT(*) FROM VIAGEM"},
  };
  struct Direito {
    const char *i, *a, *e;
  } direitos[] = {{"S", "N", "N"}, {"N", "S", "N"}, {"N", "N", "S"}};
  for (const auto& t : telas) {
    for (const auto& sql : t.linhas) Exec(sql);
    for (const auto& d : direitos) {
      SCOPED_TRACE(std::string(t.nome) + " I=" + d.i + " A=" + d.a + " E=" + d.e);
      Entra(1);
      auto tela = t.abre();
      tela->FormShow();
      auto& ds = tela->DSPadrao();
      ASSERT_TRUE(ds.Active() && !ds.IsEmpty());
      Direitos(tela->Funcao(), d.i, d.a, d.e);
      Entra(2);
      const std::string antes = Valor(t.conta);

      tela->novoClick();
      EXPECT_EQ(ds.State() == TDataSetState::dsInsert, *d.i == 'S');
      tela->cancelarClick();
      tela->alterarClick();
      EXPECT_EQ(ds.State() == TDataSetState::dsEdit, *d.a == 'S');
      tela->cancelarClick();
      ai_.respostas = {true};
      tela->excluirClick();
      const std::string depois = Valor(t.conta);
      if (*d.e == 'S') {
        EXPECT_EQ(std::stoi(depois), std::stoi(antes) - 1) << Ultima();
        for (const auto& sql : t.linhas) Exec(sql);  // the row back for the next right
      } else {
        EXPECT_EQ(depois, antes);
        EXPECT_EQ(Ultima(), kSemPermissao);
      }
      ai_.respostas.clear();
      ai_.registros.clear();
    }
  }
}

TEST_F(CadNovo, FilterUsesTheListsColumnsAndAParameter) {
  Clientes();
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  EXPECT_EQ(t.Busca_campo, "COD_CLI");
  ASSERT_TRUE(t.VisualizaConsultaTitleClick(3));  // " Fantasia "
  EXPECT_EQ(t.Descricao_campo_Busca, " Fantasia ");
  t.btnFiltroClick("");
  t.QCLiente().FetchAll();
  EXPECT_EQ(t.QCLiente().RecordCount(), 2);  // an empty filter: every row whose column is not null
  ASSERT_TRUE(t.VisualizaConsultaTitleClick(1));
  t.btnFiltroClick("O'BRIEN");  // the text is a value, never SQL
  ASSERT_EQ(t.QCLiente().RecordCount(), 1);
  EXPECT_EQ(t.QCLiente().FieldByName("COD_CLI").AsInteger(), 3);
  EXPECT_EQ(TCadNovoLogic::StringSearch("X"), "%X%");
  // A column that is not the list's own cannot be chosen.
  EXPECT_FALSE(t.VisualizaConsultaTitleClick(7));
  t.Busca_campo = "NOME_CLI) OR (1=1";
  t.btnFiltroClick("");
  EXPECT_EQ(t.QCLiente().RecordCount(), 1);  // unchanged
}

// NOME_CLI holds 60 characters: a whole name of 60 finds its row (its pattern
// with the "%" is longer than the column); a longer text is refused with a
// plain message, not the database's truncation error.
TEST_F(CadNovo, FilterAsLongAsItsColumnAndLonger) {
  const std::string nome60(60, 'N');
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (1, 'J', '" + nome60 + "')");
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (2, 'J', 'OUTRO')");
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(t.VisualizaConsultaTitleClick(1));
  ai_.registros.clear();
  t.btnFiltroClick(nome60);
  EXPECT_TRUE(ai_.registros.empty()) << Ultima();
  ASSERT_EQ(t.QCLiente().RecordCount(), 1);
  EXPECT_EQ(t.QCLiente().FieldByName("COD_CLI").AsInteger(), 1);
  t.btnFiltroClick(nome60 + "N");
  EXPECT_EQ(Ultima(), "INFO|Emissor de CT-e Halvorin Informática|O filtro de Nome aceita no máximo 60 caracteres.");
  EXPECT_EQ(t.QCLiente().RecordCount(), 1);  // the list as it was
}

TEST_F(CadNovo, IncrementalSearchAndEmptyLists) {
  Clientes();
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  t.VisualizaConsultaTitleClick(1);
  t.LocalizarChange("BET");
  EXPECT_EQ(t.QCLiente().FieldByName("COD_CLI").AsInteger(), 2);  // case-insensitive
  t.LocalizarChange("ZZZ");
  EXPECT_EQ(t.QCLiente().FieldByName("COD_CLI").AsInteger(), 2);  // not found: stays
  t.btnFiltroClick("NINGUEM");
  t.alterarClick();
  t.VisualizaConsultaDblClick();
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.Pagina(), 0);
  t.QCLiente().Close();
  EXPECT_EQ(t.Barra(), TBarra{});
  t.LocalizarChange("A");  // closed: nothing happens
}

// Past the rows read so far the search asks the database where the match
// stands; the row it lands on is the one the row-by-row walk would reach.
TEST_F(CadNovo, IncrementalSearchBeyondTheRowsReadLandsOnTheFirstMatch) {
  // 1,000 customers written by the engine; codes 1..1000, a few names with
  // blanks, small letters, letters outside ASCII (ı, which the database's
  // capitals make I and the row-by-row comparison leaves alone), and one
  // that fills its column with characters of four bytes.
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) SELECT N, 'J', "
       "CASE WHEN N = 700 THEN '  recuado ' || N WHEN MOD(N, 100) = 0 THEN 'centena ' || N "
       "WHEN N = 301 THEN 'ıvan ' || N WHEN N = 302 THEN 'Ivan ' || N WHEN N = 450 THEN 'josé ' || N "
       "WHEN N = 451 THEN 'JOSÉ ' || N WHEN N = 260 THEN '" + Repete("🚚", 60) + "' ELSE 'CLIENTE ' || N END "
       "FROM (SELECT ROW_NUMBER() OVER () AS N FROM (SELECT FIRST 40 1 AS X FROM MUNICIPIOS) A "
       "CROSS JOIN (SELECT FIRST 25 1 AS X FROM MUNICIPIOS) B)");
  struct Caso {
    const char* filtro;  // nullptr: the whole list
    const char* texto;
    int codigo;  // where the search lands (0: stays where it was)
    int coluna = 1;  // the column searched: 0 the code, 1 the name
  };
  const Caso casos[] = {
      {nullptr, "CLIENTE 999", 999}, {nullptr, "Centena 9", 900}, {nullptr, "RECUADO", 700},
      {nullptr, "CLIENTE 5", 5},     {nullptr, "NINGUEM", 0},     {"LIENTE", "cliente 998", 998},
      {"LIENTE", "CENTENA", 0},      {nullptr, "998", 998, 0},    {nullptr, "1001", 0, 0},
      {nullptr, "ivan", 302},        {nullptr, "josé", 450},      {nullptr, "JOSE", 0},
      {nullptr, "🚚", 260},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TCadClienteLogic t(*dm_, ai_);
    t.FormShow();
    t.VisualizaConsultaTitleClick(c.coluna);
    if (c.filtro) t.btnFiltroClick(c.filtro);
    auto& q = t.QCLiente();
    const int antes = q.FieldByName("COD_CLI").AsInteger();
    t.LocalizarChange(c.texto);
    EXPECT_EQ(q.FieldByName("COD_CLI").AsInteger(), c.codigo ? c.codigo : antes);
    // Past the first page the database itself found the row: the rows
    // between stay unread.
    if (c.codigo > 256) {
      EXPECT_LT(q.RowsReadInOrder(), q.RecNo());
    }
    // The row-by-row walk over every row as the list holds them agrees.
    q.FetchAll();
    int primeira = -1;
    for (int i = 0; i < q.RecordCount() && primeira < 0; ++i)
      if (platform::util::StartsText(c.texto, platform::util::TrimLeft(q.ValueAt(i, q.FieldIndex(t.Busca_campo)).AsString())))
        primeira = i;
    if (c.codigo) EXPECT_EQ(q.ValueAt(primeira, q.FieldIndex("COD_CLI")).AsInteger(), c.codigo);
    else EXPECT_EQ(primeira, -1);
  }
}

TEST_F(CadNovo, ClosingWithAPendingInsertAsks) {
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  t.novoClick();
  ai_.respostas = {false};
  EXPECT_FALSE(t.FormClose());
  EXPECT_EQ(Ultima(), "PERGUNTA|Murvalta|Registro está sendo editado e será cancelado.");
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsInsert);
  ai_.respostas = {true};
  EXPECT_TRUE(t.FormClose());
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsBrowse);
}

}  // namespace
