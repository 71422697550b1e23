#pragma once
// TfrmCadVeiculos, the vehicle registration form, with the owner panel.
#include "registry/frm_cad_novo.h"
#include "registry/frota/cad_veiculos.h"
#include "registry/internal/dono.h"

class QGroupBox;

namespace registry {

class TfrmCadVeiculos : private internal::TDonoLogica<TCadVeiculosLogic>, public TfrmCadNovo {
public:
  TfrmCadVeiculos(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  TCadVeiculosLogic& Veiculos() { return *logica_; }

protected:
  void Atualizado() override;

private:
  QGroupBox* pnlProp_ = nullptr;
};

}  // namespace registry
