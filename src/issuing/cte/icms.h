#pragma once
// The CT-e's ICMS: which edits a tax situation opens, the arithmetic of
// "Calcula ICMS" over the CTE row and the services total behind it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::db {
class TDataSet;
class TTransaction;
}  // namespace platform::db

namespace app {

// The six ICMS columns of a CTE row.
struct TIcmsCte {
  double BC = 0, PC_RED_BC = 0, P_ICMS = 0, V_ICMS = 0, V_CRED = 0, VALOR_RECEBER = 0;
};

// The CT-e rule of "Calcula ICMS" (double precision, nothing rounded) from
// the service total P, the base reduction R and the rate A as stored.
TIcmsCte CalculaIcmsCte(const std::string& CST, double P, double R, double A);

// The edits a CST enables: the reduction, the three of base, rate and tax,
// and the credit. Nothing for a CST outside the list (the enabling stays).
struct TCamposIcms {
  bool Reducao = false, BaseAliquotaImposto = false, Credito = false;
};
std::optional<TCamposIcms> CamposIcmsCte(const std::string& CST);

// The choices of the CST box: value and shown text.
const std::vector<std::pair<std::string, std::string>>& OpcoesCstCte();

// "Calcula ICMS" on the CTE row being edited or inserted: reads
// VALOR_PRESTACAO, PC_RED_BC, P_ICMS and CST, writes the six columns. A row
// that is only browsed is left alone (false).
bool CalculaIcms(platform::db::TDataSet& QCTe);

// The services total: VALOR_PRESTACAO := the sum of the CT-e's services
// other than 'OUTROS' (the row is put into edit mode first), then the ICMS.
void PegaTotalServicos(platform::db::TDataSet& QCTe, platform::db::TTransaction& tr);

}  // namespace app
