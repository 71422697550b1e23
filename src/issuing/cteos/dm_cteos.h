#pragma once
// The CT-e OS data module (TDMCTeOS): the numbering of a stored CT-e OS row
// from the company's CT-e OS parameters. No widgets.
#include <cstdint>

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

private:
  data::TDM& DM_;
};

// Eight digits from the secure generator, never 0.
int32_t CodigoNumericoCTeOS();

}  // namespace app
