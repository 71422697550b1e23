#pragma once
// The address abbreviation registration (TfrmCadSiglas' logic) and its lookup
// (TfrmConsSigla). Abbreviations belong to the current company; the
// abbreviation itself is the typed key within it.
#include "registry/cad_novo.h"
#include "registry/consulta.h"
#include "registry/internal/dono.h"

namespace registry {

class TCadSiglasLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static constexpr const char* kSql = "SELECT * FROM CTE_SIGLAS WHERE COD_EMP = :COD_EMP";
  TCadSiglasLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadSiglasLogic() override;
  platform::db::TDataSet& QSiglas() { return *dono_; }

  void FormShow() override;
  void novoClick() override;
  // An empty box reads "%" afterwards, as the filter used it.
  void btnFiltroClick(const std::string& filtro) override;
  std::string edtFiltro;
};

// "Consulta Siglas": tag 1 writes the origin, 2 the destination, 3 the way point.
TConfigConsNovos ConfigConsSigla(int codEmpresa);

}  // namespace registry
