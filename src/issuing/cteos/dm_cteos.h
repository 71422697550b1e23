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

  // The rights check of the CT-e OS screen (function "CT2"); tests replace it.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;

private:
  data::TDM& DM_;
};

// Eight digits from the secure generator, never 0.
int32_t CodigoNumericoCTeOS();

}  // namespace app
