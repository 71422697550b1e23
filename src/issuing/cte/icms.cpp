/*
 * Computes the ICMS columns of a CTE row as a pure function of CST, service total, reduction and
 * rate, then copies the result into the open dataset. PegaTotalServicos feeds that chain: it sums
 * the services in SQL, stores the total in VALOR_PRESTACAO and calls CalculaIcms, which reads the
 * field back. Nothing here posts the row, so that stays with the caller.
 */
#include "issuing/cte/icms.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace app {

// A CST that matches no branch returns all zeros, VALOR_RECEBER included, and CalculaIcms writes
// those zeros over the row.
TIcmsCte CalculaIcmsCte(const std::string& CST, double P, double R, double A) {
  TIcmsCte r;
  if (CST == "00" || CST == "51") {
    r = {P, 0, A, P * A / 100, 0, P};
  } else if (CST == "20") {
    // The reduction lowers the tax but not the BC returned: P 1000, R 20, A 12 give V_ICMS 800 *
    // 12 / 100 = 96 with BC still 1000.
    r = {P, R, A, (P - P * R / 100) * A / 100, 0, P};
  } else if (CST == "40" || CST == "41" || CST == "99") {
    r = {P, 0, 0, 0, 0, P};
  } else if (CST == "60" || CST == "90") {
    const double red = CST == "90" ? R : 0;
    const double B = P - P * red / 100;
    const double v = B * A / 100;
    const double cred = v - v * 20 / 100;
    // VALOR_RECEBER starts from the reduced base, not from P. CST 90 with P 1000, R 10, A 12: B
    // 900, v 108, cred 86.4, VALOR_RECEBER 813.6. For CST 60 the reduction is ignored and goes
    // back as 0.
    r = {P, red, A, v, cred, B - cred};
  }
  return r;
}

std::optional<TCamposIcms> CamposIcmsCte(const std::string& CST) {
  if (CST == "00" || CST == "51") return TCamposIcms{false, true, false};
  if (CST == "20") return TCamposIcms{true, true, false};
  if (CST == "40" || CST == "41" || CST == "99") return TCamposIcms{false, false, false};
  if (CST == "60") return TCamposIcms{false, true, true};
  if (CST == "90") return TCamposIcms{true, true, true};
  return std::nullopt;
}

const std::vector<std::pair<std::string, std::string>>& OpcoesCstCte() {
  static const std::vector<std::pair<std::string, std::string>> opcoes = {
      {"00", "00 - Tributação Normal do ICMS"},
      {"20", "20 - Tributação com Redução de BC ICMS"},
      {"40", "40 - Isento"},
      {"41", "41 - não Tributado"},
      {"51", "51 - Diferido"},
      {"60", "60 - Cobrado anteriormente por ST"},
      {"90", "90 - Outros"},
      {"99", "99 - SIMPLES NACIONAL"},
  };
  return opcoes;
}

bool CalculaIcms(platform::db::TDataSet& QCTe) {
  using platform::db::TDataSetState;
  if (QCTe.State() != TDataSetState::dsEdit && QCTe.State() != TDataSetState::dsInsert) return false;
  const TIcmsCte r = CalculaIcmsCte(QCTe.FieldByName("CST").AsString(), QCTe.FieldByName("VALOR_PRESTACAO").AsFloat(),
                                    QCTe.FieldByName("PC_RED_BC").AsFloat(), QCTe.FieldByName("P_ICMS").AsFloat());
  QCTe.SetField("BC", r.BC);
  QCTe.SetField("PC_RED_BC", r.PC_RED_BC);
  QCTe.SetField("P_ICMS", r.P_ICMS);
  QCTe.SetField("V_ICMS", r.V_ICMS);
  QCTe.SetField("V_CRED", r.V_CRED);
  QCTe.SetField("VALOR_RECEBER", r.VALOR_RECEBER);
  return true;
}

void PegaTotalServicos(platform::db::TDataSet& QCTe, platform::db::TTransaction& tr) {
  using platform::db::TDataSetState;
  if (QCTe.State() != TDataSetState::dsEdit && QCTe.State() != TDataSetState::dsInsert) QCTe.Edit();
  // Without the coalesce a service with a null DESCRICAO would compare as unknown and drop out of
  // the sum.
  platform::db::TQuery q(tr,
                         "select sum(VALOR) as TOTAL from CTE_SERVICOS where COD_EMP = :cod_emp and COD_CTE = :cod_cte "
                         "and coalesce(DESCRICAO, '') <> 'OUTROS'");
  q.ParamByName("cod_emp") = QCTe.FieldByName("COD_EMP").AsInteger();
  q.ParamByName("cod_cte") = QCTe.FieldByName("COD").AsInteger();
  q.Open();
  QCTe.SetField("VALOR_PRESTACAO", q.Eof() ? 0.0 : q.FieldByName("TOTAL").AsFloat());
  q.Close();
  CalculaIcms(QCTe);
}

}  // namespace app
