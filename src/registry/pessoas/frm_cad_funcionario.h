#pragma once
// TfrmCadFuncionario, the employee registration form.
#include "registry/frm_cad_novo.h"
#include "registry/internal/dono.h"
#include "registry/pessoas/cad_funcionario.h"

namespace registry {

class TfrmCadFuncionario : private internal::TDonoLogica<TCadFuncionarioLogic>, public TfrmCadNovo {
public:
  TfrmCadFuncionario(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
};

// The state boxes' choices.
std::vector<TOpcao> OpcoesUF();

}  // namespace registry
