#pragma once
// The employee registration (TfrmCadFuncionario's logic) and the employee lookup.
#include "registry/cad_novo.h"
#include "registry/consulta.h"
#include "registry/internal/dono.h"

namespace registry {

// The 27 state abbreviations offered by the state boxes.
const std::vector<std::string>& SiglasUF();

class TCadFuncionarioLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static constexpr const char* kSql = "SELECT * FROM FUNCIONARIO";
  TCadFuncionarioLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadFuncionarioLogic() override;
  platform::db::TDataSet& QFuncionarios() { return *dono_; }

protected:
  void DepoisInserir() override;
  bool AntesGravar() override;
};

// TfrmConsFuncionario: every employee, or those whose name contains the text.
TConfigConsNovos ConfigConsFuncionario();

}  // namespace registry
