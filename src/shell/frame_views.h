#pragma once
// The shared lookup lists that windows place among their own: customers,
// municipalities, the company's vehicles, employees, countries and CFOP from
// the database, and the MDF-e units and the CST list kept in memory, each
// with the columns its grid shows.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/grid_model.h"

namespace app {

inline constexpr std::string_view kTextoPesquisa = "Digite sua pesquisa";

struct ItemLista {
  std::string codigo, descricao;
};

class TFrameViews {
public:
  // The lists read through `tr`; QVeiculos is opened for `codEmpresa`.
  TFrameViews(platform::db::TTransaction& tr, int codEmpresa);

  void Abre();  // opens the database lists

  platform::db::TDataSet& QClientes() { return *clientes_; }
  platform::db::TDataSet& QMunicipios() { return *municipios_; }
  platform::db::TDataSet& QVeiculos() { return *veiculos_; }
  platform::db::TDataSet& QFuncionarios() { return *funcionarios_; }
  platform::db::TDataSet& QPaises() { return *paises_; }
  platform::db::TDataSet& QCFOP() { return *cfop_; }
  const std::vector<ItemLista>& dsQUnidadesMDFe() const { return unidades_; }
  const std::vector<ItemLista>& QCST() const { return cst_; }

  // The columns of each list's grid.
  static const std::vector<platform::db::TGridColumn>& ColunasClientes();
  static const std::vector<platform::db::TGridColumn>& ColunasMunicipios();
  static const std::vector<platform::db::TGridColumn>& ColunasVeiculos();
  static const std::vector<platform::db::TGridColumn>& ColunasFuncionarios();
  static const std::vector<platform::db::TGridColumn>& ColunasPaises();
  static const std::vector<platform::db::TGridColumn>& ColunasCFOP();
  static const std::vector<platform::db::TGridColumn>& ColunasUnidadesMDFe();
  static const std::vector<platform::db::TGridColumn>& ColunasCST();

private:
  int codEmpresa_;
  std::unique_ptr<platform::db::TDataSet> clientes_, municipios_, veiculos_, funcionarios_, paises_, cfop_;
  std::vector<ItemLista> unidades_, cst_;
};

}  // namespace app
