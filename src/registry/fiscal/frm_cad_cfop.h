#pragma once
// TfrmCadCFOP, the CFOP registration form.
#include "registry/fiscal/cad_cfop.h"
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"

namespace registry {

class TfrmCadCFOP : private internal::TDonoLogica<TCadCFOPLogic>, public TfrmCadNovo {
public:
  TfrmCadCFOP(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
};

}  // namespace registry
