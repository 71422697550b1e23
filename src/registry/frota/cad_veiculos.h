#pragma once
// The vehicle registration (TfrmCadVeiculos' logic) and the vehicle lookup.
// Vehicles belong to the current company; their codes count within it.
#include "registry/cad_novo.h"
#include "registry/consulta.h"
#include "registry/internal/dono.h"

namespace registry {

class TCadVeiculosLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static constexpr const char* kSql = "SELECT * FROM VEICULOS WHERE COD_EMP = :COD_EMP";
  TCadVeiculosLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadVeiculosLogic() override;
  platform::db::TDataSet& QVeiculos() { return *dono_; }

  void FormShow() override;
  void novoClick() override;
  // An empty box reads "%" afterwards, as the filter used it.
  void btnFiltroClick(const std::string& filtro) override;
  std::string edtFiltro;  // the filter box as the screen shows it after filtering

  // The owner panel shows for a third party's vehicle only.
  bool pnlPropVisivel() const;

protected:
  void DepoisInserir() override;
  bool AntesGravar() override;
};

// The radio groups of the edit page.
const std::vector<TOpcao>& OpcoesRodado();     // TIPO_CARROCERIA (" Tipo de Rodado : ")
const std::vector<TOpcao>& OpcoesCarroceria(); // TIPO_RODADO (" Tipo de Carroceria : ")
const std::vector<TOpcao>& OpcoesTipoVeiculo();
const std::vector<TOpcao>& OpcoesTipoPropriedade();

// TfrmConsVeiculos: the company's vehicles, or those whose plate contains the text.
TConfigConsNovos ConfigConsVeiculos(int codEmpresa);

}  // namespace registry
