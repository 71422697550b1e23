// The CT-e's ICMS: the arithmetic per CST, the edits each CST opens, and the
// services total recalculating the row being edited.
#include <gtest/gtest.h>

#include "issuing/cte/icms.h"
#include "issuing_fixture.h"

using app::CalculaIcmsCte;

// Checks the CT-e's ICMS at three levels: the plain calculation for a CST, the fields a CST opens
// for editing, and the services total that recalculates a row in the database. The last test
// repeats the total of 1000, the 10% reduction and the 12% rate of the first, so CST 90 has to
// give the same amounts by both paths.
TEST(IcmsCte, CadaCstComTotal1000Reducao10Aliquota12) {
  // The full tax is 1000 x 12% = 120. CST 20 and 90 take 10% off it, giving 108, while BC stays
  // 1000. CST 60 and 90 credit 80% of the tax, 96 and 86.4, which is taken from the total: 904 and
  // 813.6.
  struct Caso {
    const char* cst;
    app::TIcmsCte esperado;  // BC, PC_RED_BC, P_ICMS, V_ICMS, V_CRED, VALOR_RECEBER
  } casos[] = {
      {"00", {1000, 0, 12, 120, 0, 1000}},
      {"51", {1000, 0, 12, 120, 0, 1000}},
      {"20", {1000, 10, 12, 108, 0, 1000}},
      {"40", {1000, 0, 0, 0, 0, 1000}},
      {"41", {1000, 0, 0, 0, 0, 1000}},
      {"99", {1000, 0, 0, 0, 0, 1000}},
      {"60", {1000, 0, 12, 120, 96, 904}},
      {"90", {1000, 10, 12, 108, 86.4, 813.6}},
      {"10", {0, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cst);
    const auto r = CalculaIcmsCte(c.cst, 1000, 10, 12);
    EXPECT_DOUBLE_EQ(r.BC, c.esperado.BC);
    EXPECT_DOUBLE_EQ(r.PC_RED_BC, c.esperado.PC_RED_BC);
    EXPECT_DOUBLE_EQ(r.P_ICMS, c.esperado.P_ICMS);
    EXPECT_NEAR(r.V_ICMS, c.esperado.V_ICMS, 1e-9);
    EXPECT_NEAR(r.V_CRED, c.esperado.V_CRED, 1e-9);
    EXPECT_NEAR(r.VALOR_RECEBER, c.esperado.VALOR_RECEBER, 1e-9);
  }
}

TEST(IcmsCte, EdicoesQueCadaCstAbre) {
  struct Caso {
    const char* cst;
    bool reducao, base, credito;
  } casos[] = {{"00", false, true, false}, {"20", true, true, false}, {"40", false, false, false},
               {"41", false, false, false}, {"51", false, true, false}, {"60", false, true, true},
               {"90", true, true, true},    {"99", false, false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cst);
    const auto e = app::CamposIcmsCte(c.cst);
    // Stops before an empty optional is dereferenced below.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Reducao, c.reducao);
    EXPECT_EQ(e->BaseAliquotaImposto, c.base);
    EXPECT_EQ(e->Credito, c.credito);
  }
  // CST 10 has no entry, in line with the all-zero result it gets from the calculation.
  EXPECT_FALSE(app::CamposIcmsCte("10").has_value());
  ASSERT_EQ(app::OpcoesCstCte().size(), 8u);
  EXPECT_EQ(app::OpcoesCstCte()[1].second, "20 - Tributação com Redução de BC ICMS");
}

namespace {
using issuing_test::Banco;
class IcmsNoBanco : public Banco {};
}  // namespace

TEST_F(IcmsNoBanco, TotalSemOutrosRecalculaEUmaLinhaSoNavegadaNaoMuda) {
  platform::db::TDataSet q(dm->TRPrinc(), "select * from CTE where COD_EMP = 1 and COD = 1");
  q.SetUpdateTable("CTE", {"COD_EMP", "COD"});
  q.Open();
  // Browsing only: nothing changes.
  EXPECT_FALSE(app::CalculaIcms(q));
  EXPECT_EQ(q.State(), platform::db::TDataSetState::dsBrowse);

  // OUTROS stays out of the total: the seeded 100 plus PEDAGIO 900 make 1000, not 1050.
  Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (1, 1, 2, 'OUTROS', 50)");
  Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (1, 1, 3, 'PEDAGIO', 900)");
  Exec("update CTE set CST = '90', PC_RED_BC = 10, P_ICMS = 12 where COD = 1 and COD_EMP = 1");
  // The row was changed by a separate statement, so q must read it again before the calculation
  // uses the new CST and rates.
  q.Refresh();
  app::PegaTotalServicos(q, dm->TRPrinc());
  q.Post();
  EXPECT_DOUBLE_EQ(Valor("select VALOR_PRESTACAO from CTE where COD = 1").AsFloat(), 1000);
  EXPECT_NEAR(Valor("select V_ICMS from CTE where COD = 1").AsFloat(), 108, 1e-9);
  EXPECT_NEAR(Valor("select V_CRED from CTE where COD = 1").AsFloat(), 86.4, 1e-9);
  EXPECT_NEAR(Valor("select VALOR_RECEBER from CTE where COD = 1").AsFloat(), 813.6, 1e-9);

  // With no services left the total falls to zero instead of keeping the old 1000.
  Exec("delete from CTE_SERVICOS where COD_CTE = 1");
  app::PegaTotalServicos(q, dm->TRPrinc());
  q.Post();
  EXPECT_DOUBLE_EQ(Valor("select VALOR_PRESTACAO from CTE where COD = 1").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(Valor("select VALOR_RECEBER from CTE where COD = 1").AsFloat(), 0);
}
