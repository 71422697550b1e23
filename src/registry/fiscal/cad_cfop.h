#pragma once
// The CFOP registration (TfrmCadCFOP's logic) and the CFOP, municipality and
// country lookups (TFrmConsCFOP, TFrmConsMunicipios, TfrmConsultaPais).
#include "registry/cad_novo.h"
#include "registry/consulta.h"
#include "registry/internal/dono.h"

namespace registry {

class TCadCFOPLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static constexpr const char* kSql = "SELECT * FROM CFOP";
  TCadCFOPLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadCFOPLogic() override;
  platform::db::TDataSet& QCFOP() { return *dono_; }

protected:
  void DepoisInserir() override;
};

// Over TDM's QCFOP and QMunicipio; the country lookup has a query of its own.
TConfigConsNovo ConfigConsCFOP();
TConfigConsNovo ConfigConsMunicipios();
TConfigConsNovo ConfigConsultaPais();

}  // namespace registry
