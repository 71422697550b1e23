// The base registration: toolbar by state, rights before every change, the
// filter and the search, closing with a pending change.
#include "registry/pessoas/cad_cliente.h"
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
