#pragma once
// The CT-e OS data module (TDMCTeOS): the numbering of a stored CT-e OS row
// from the company's CT-e OS parameters. No widgets.
#include <cstdint>
#include <functional>
#include <string>

namespace data {
class TDM;
}

namespace app {

class TDMCTeOS {
public:
  explicit TDMCTeOS(data::TDM& dm);

  enum class TNumeracao { Numerada, JaNumerada, Parada, Erro };
  // Gives the row `cod` of the current company the next CT-e OS number and
  // series and its eight-digit numeric code, with the next number stored in
  // the parameters, all in one transaction that holds the parameter row; a
  // row already numbered keeps its number and code.
  TNumeracao Numerar(int32_t cod);

  // "Emitir CTe-OS Complementar": stores a new row that complements the row
  // `cod` and returns its code (0 when refused). The new row takes the
  // original's data but none of its number, key, protocol, numeric code or
  // states: it is a document not yet sent, of value 0, pointing at the
  // original's key.
  int32_t NovoComplemento(int32_t cod);

  // Stores the answer `cStat` of a consultation in the row `cod`. An
  // authorised row only moves to cancelled and a cancelled or voided row
  // never moves: no answer (0) or an error code leaves them as they were.
  // 150 (authorised out of time) is kept as authorised. True when stored.
  bool GravaConsulta(int32_t cod, int32_t cStat);

  // The rights check of the CT-e OS screen (function "CT2"); tests replace it.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;

private:
  data::TDM& DM_;
};

// The status a row keeps for the authority's answer: 150 is authorised.
int32_t StatusCTeOS(int32_t cStat);
// Authorised, cancelled and voided rows are closed: they are neither changed
// nor sent again. A rejected row (any other code) is corrected and sent again.
bool CTeOSFechada(int32_t status);
// The row's status after a consultation answered `cStat`.
int32_t StatusAposConsulta(int32_t atual, int32_t cStat);

// Eight digits from the secure generator, never 0.
int32_t CodigoNumericoCTeOS();

}  // namespace app
