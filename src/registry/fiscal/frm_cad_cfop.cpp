/*
 * Builds the CFOP edit form over its own logic, which is constructed first because TfrmCadNovo
 * uses it at once.
 */
#include "registry/fiscal/frm_cad_cfop.h"

namespace registry {

TfrmCadCFOP::TfrmCadCFOP(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadCFOPLogic>(dm, ai)), TfrmCadNovo(*logica_, "Cadastro de CFOP", parent) {
  setObjectName("frmCadCFOP");
  Grupo("CFOP");
  CampoTexto("COD_CFO", "CFOP", 4, {}, true);
  CampoTexto("NOME_CFO", "Descrição", 200);
}

}  // namespace registry
