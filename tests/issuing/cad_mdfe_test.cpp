// The MDF-e window's logic over a real database: status texts, the editing
// lock, the route rule of the grid, CIOT order, the filter and new codes.
#include <gtest/gtest.h>

#include "issuing/mdfe/cad_mdfe.h"
#include "mdfe_fixture.h"
#include "shell/dialogos/ask_inform.h"

namespace {

using issuing_test::MDFeBanco;
using platform::db::TDataSetState;

// Runs the MDF-e screen logic against a real database, with the dialogs replaced by a script of
// answers that also records each message. Tests act through the logic and then check two sides:
// the data set the screen shows, and the tables read straight by SQL. The one manifest the tests
// start from comes from the base fixture. Rows changed by SQL do not show in the open data set
// until the logic reads them again.
class CadMDFe : public MDFeBanco {
protected:
  // The base comes first because the logic is built over its dm. The access hook is set before
  // FormShow, so every right is granted from the first showing on.
  void SetUp() override {
    MDFeBanco::SetUp();
    logica = std::make_unique<app::TCadMDFeLogic>(*dm, ai);
    logica->SetAcesso([](std::string_view, std::string_view) { return true; });
    logica->FormShow();
  }
  // The logic goes before the base, which owns the data module it was built on.
  void TearDown() override {
    logica.reset();
    MDFeBanco::TearDown();
  }
  // Joins every message since the test began. Comparing the whole string therefore also proves
  // that nothing else was said.
  std::string Textos() {
    std::string t;
    for (const auto& r : ai.registros) t += r.titulo + "|" + r.texto + "\n";
    return t;
  }
  app::ScriptedAskInform ai;
  std::unique_ptr<app::TCadMDFeLogic> logica;
};

TEST_F(CadMDFe, TextosDoStatus) {
  // Status 2 is a value without text or colour: both come back as empty strings, not as null,
  // which EXPECT_STREQ would tell apart.
  struct Caso { int v; const char* texto; const char* cor; } casos[] = {
      {0, "Não Enviada", "blue"}, {1, "Em Trânsito", "green"}, {2, "", ""},
      {3, "Encerrada", "gray"},   {4, "Cancelada", "red"}};
  for (const auto& c : casos) {
    EXPECT_STREQ(app::MsgStatusMDFe(c.v), c.texto);
    EXPECT_STREQ(app::CorStatusMDFe(c.v), c.cor);
  }
}

TEST_F(CadMDFe, TravaDeEdicaoDoManifestoEnviado) {
  auto& q = logica->QMDFe();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_TRUE(logica->Editavel());
  EXPECT_TRUE(logica->BarraMDFe().alterar);
  Exec("update MDFE_NEW set STATUS_GERAL = 1 where CODIGO = 1");
  // The update went past the open data set, so the row has to be read again before status and
  // buttons follow it.
  logica->AtualizaLinha();
  EXPECT_EQ(logica->MsgStatus(), "Em Trânsito");
  EXPECT_FALSE(logica->BarraMDFe().alterar);
  EXPECT_FALSE(logica->BarraMDFe().excluir);
  logica->alterarClick();
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Textos(), "MDFe|MDFe não pode ser editado!\n");
  logica->excluirClick();
  EXPECT_EQ(q.RecordCount(), 1);
  // The grids take no new rows.
  logica->AbrirGrades();
  EXPECT_FALSE(logica->Percurso.Adiciona({{"UF", "GO"}}));
  EXPECT_FALSE(logica->CTes.Adiciona({{"CHAVE", "X"}}));
  EXPECT_EQ(Valor("select count(*) from MDFE_NEW_PERCURSO").AsInteger(), 1);
  // The consult's store goes through the lock.
  logica->PodeEditar = true;
  // The row still has status 1 here; PodeEditar alone opens it. Cancel then drops the edit so
  // nothing is stored.
  EXPECT_TRUE(logica->Edita());
  q.Cancel();
}

TEST_F(CadMDFe, PercursoRecusaOrigemEDestino) {
  logica->AbrirGrades();
  auto& p = logica->Percurso;
  ASSERT_EQ(p.Q().RecordCount(), 1);
  EXPECT_FALSE(p.Adiciona({{"UF", "SP"}}));
  EXPECT_EQ(Textos(), "Não Informar|Os Estados de Origem e Destino não podem conter no percurso!\n");
  EXPECT_EQ(p.Q().State(), TDataSetState::dsBrowse);
  EXPECT_EQ(p.Q().RecordCount(), 1);  // the refused row is gone
  EXPECT_TRUE(p.Adiciona({{"UF", "GO"}}));
  // One stored row plus one gives 2: the refused SP row used up no number.
  EXPECT_EQ(Valor("select ORDEM from MDFE_NEW_PERCURSO where UF = 'GO'").AsInteger(), 2);
}

TEST_F(CadMDFe, CIOTTomaAProximaOrdem) {
  logica->AbrirGrades();
  // The callback fills the new row and its result decides: true stores it, false drops it, as the
  // second call below shows.
  auto preenche = [](platform::db::TDataSet& q) {
    q.SetField("REGISTRO_CIOT", "998877665544");
    q.SetField("CNPJ_RESPONSAVEL_CIOT", "11144477735");
    return true;
  };
  ASSERT_TRUE(logica->IncluirCIOT(preenche));
  EXPECT_EQ(Valor("select ORDEM from MDFE_NEW_CIOT where REGISTRO_CIOT = '998877665544'").AsInteger(), 2);
  EXPECT_EQ(logica->CIOT.Q().RecordCount(), 2);
  EXPECT_FALSE(logica->IncluirCIOT([](platform::db::TDataSet&) { return false; }));
  EXPECT_EQ(logica->CIOT.Q().RecordCount(), 2);
  // Scripts a "no" to the confirmation, so the delete must return false.
  ai.respostas = {false};
  EXPECT_FALSE(logica->ExcluirCIOT());
  EXPECT_EQ(Textos(), "Emissor de CT-e|Tem certeza que deseja excluir este registro?\n");
}

TEST_F(CadMDFe, FiltroSoPelasColunasDaLista) {
  // Both manifests end up in series 1, so the number alone decides the order: 50 before 42.
  Exec("update MDFE_NEW set SERIE = 1, NUMERO = 42 where CODIGO = 1");
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, SERIE, NUMERO, MODULO, COD_VEIC) values (5, 1, 1, 50, 1, 2)");
  logica->AtualizarClick();
  ASSERT_EQ(logica->QMDFe().RecordCount(), 2);
  logica->QMDFe().First();
  EXPECT_EQ(logica->QMDFe().FieldByName("NUMERO").AsInteger(), 50);  // series and number descending
  logica->Busca_campo = "VEI_PLACA";
  logica->btnFiltroClick("XYZ");
  EXPECT_EQ(logica->QMDFe().RecordCount(), 1) << Textos();
  // The typed text travels as a parameter; only the column name becomes part of the SQL.
  EXPECT_NE(logica->QMDFe().SQL().find("like :param ORDER BY"), std::string::npos);
  // A name outside the list changes nothing.
  logica->Busca_campo = "1=1) or (1";
  logica->btnFiltroClick("x");
  // Still 1 and not 2: the plate filter from before stays in force.
  EXPECT_EQ(logica->QMDFe().RecordCount(), 1);
  EXPECT_TRUE(ai.registros.empty()) << Textos();
}

TEST_F(CadMDFe, NovaLinhaTomaCodigoDaTabelaInteira) {
  // Another company's manifest holds the highest code.
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, MODULO) values (9, 2, 1)");
  logica->novoClick();
  auto& q = logica->QMDFe();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(q.FieldByName("STATUS_GERAL").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("MODELO").AsInteger(), 58);
  q.SetField("UF_INI", "SP");
  logica->gravarClick();
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << Textos();
  // The highest code is 9, held by company 2, so company 1 gets 9 + 1 = 10. Numbering within
  // company 1 alone would give a lower code.
  EXPECT_EQ(Valor("select max(CODIGO) from MDFE_NEW where COD_EMP = 1").AsInteger(), 10);
}

}  // namespace
