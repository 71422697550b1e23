#pragma once
// The route lookup's logic (TfrmConsRota): the current company's routes in
// TDM.QRotas; the choice stays there for the route window and the CT-e screen.
#include <string>
#include <vector>

#include "platform/db/grid_model.h"

namespace data {
class TDM;
}

namespace registry {

class TConsRotaLogic {
public:
  explicit TConsRotaLogic(data::TDM& dm) : dm_(dm) {}
  static const std::vector<platform::db::TGridColumn>& Colunas();

  std::string Busca_campo = "COD";  // the first column, or the clicked one
  std::string edtFiltro;

  void FormShow();
  // Enter in the filter: an empty box is first set to "%".
  void Filtra(const std::string& texto);
  void VisualizaConsultaTitleClick(int coluna);
  // What the search column holds as text: the most the filter takes.
  int LarguraFiltro();
  // "Localizar" on row `linha` of QRotas: false when there is none.
  bool Localizar(int linha);
  // Closing without a choice closes TDM.QRotas.
  void FormClose();

private:
  data::TDM& dm_;
  bool escolhido_ = false;
};

}  // namespace registry
