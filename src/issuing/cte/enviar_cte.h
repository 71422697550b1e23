#pragma once
// "Enviar" of the CT-e window and the status repair "Corrige": numbering in a
// transaction of its own that locks the company's PARAMETROS_CTE row, the
// send through the CT-e data module, and the row brought in line with what
// the authority knows.
#include <cstdint>
#include <functional>
#include <string>

#include "data/numeracao.h"

namespace data {
class TDM;
}

namespace app {

class TdmFuncoesCte;

class TEnviarCte {
public:
  TEnviarCte(data::TDM& DM, TdmFuncoesCte& Funcoes);

  // Loads the company's parameters into the components before the repair;
  // TDM::CarregaParametros unless replaced. False stops the repair.
  std::function<bool(bool CTEOS)> CarregaParametros;

  // "Enviar" on the CT-e row `Cod` of the current company. Send errors raise.
  void btnValidarClick(int32_t Cod);
  // The status repair of the row; the consultation's failure raises.
  void Corrige(int32_t Cod);

  // Takes the next number for the row (data::Numera): NUMERO_INICIAL is
  // the next CT-e number of SERIE.
  using TNumeracao = data::TNumeracao;
  TNumeracao Numerar(int32_t Cod);

private:
  data::TDM& DM_;
  TdmFuncoesCte& Funcoes_;
};

}  // namespace app
