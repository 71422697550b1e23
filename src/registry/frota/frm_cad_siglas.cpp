/*
 * Lays out the abbreviation form as a single group of three text fields, each given its column
 * name, its caption and its length.
 */
#include "registry/frota/frm_cad_siglas.h"

#include <QLineEdit>

namespace registry {

TfrmCadSiglas::TfrmCadSiglas(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadSiglasLogic>(dm, ai)), TfrmCadNovo(*logica_, "Cadastro de Siglas", parent) {
  setObjectName("frmCadSiglas");
  Grupo("Sigla");
  CampoTexto("SIGLA", "Sigla :", 15);
  CampoTexto("DESCRICAO", "Descrição :", 255);
  CampoTexto("ENDERECO", "Endereço :", 1024);
}

}  // namespace registry
