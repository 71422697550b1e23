/*
 * Lays out the vehicle form group by group: Grupo opens a box and the Campo calls after it add the
 * fields, each naming its column. The owner's box is kept in pnlProp_, and Atualizado shows or
 * hides it as the logic decides.
 */
#include "registry/frota/frm_cad_veiculos.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include "registry/pessoas/frm_cad_funcionario.h"

namespace registry {

// The first base has already built logica_ when TfrmCadNovo receives *logica_; swapping the bases
// would dereference an unbuilt pointer.
TfrmCadVeiculos::TfrmCadVeiculos(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadVeiculosLogic>(dm, ai)), TfrmCadNovo(*logica_, "Cadastro de Veiculos", parent) {
  setObjectName("frmCadVeiculos");
  Grupo("Veículo");
  CampoTexto("COD", "Código")->setReadOnly(true);
  CampoTexto("RENAVAM", "Renavam", 11);
  // The layouts' two forms, ABC1234 and ABC1D23, letters typed in capitals.
  CampoTexto("PLACA", "Placa", 7, ">AAA9N99;_");
  Grupo("Licenciamento");
  CampoLista("UF_LICENCIADO", "UF", OpcoesUF());
  Grupo("Capacidade/Caracteristicas");
  CampoTexto("TARA_KG", "Tara em KG");
  CampoTexto("CAPACIDADE_KG", "Capacidade em KG");
  CampoTexto("CAPACIDADE_M3", "Capacidade em M3");
  CampoRadio("TIPO_CARROCERIA", " Tipo de Rodado : ", OpcoesRodado());
  CampoRadio("TIPO_RODADO", " Tipo de Carroceria : ", OpcoesCarroceria());
  CampoRadio("TIPO_VEICULO", " Tipo de Veículo : ", OpcoesTipoVeiculo());
  Grupo("Proprietário");
  CampoCheck("PROPRIEDADE_VEIC", "Veículo Próprio", "P", "T")->setObjectName("dbchkPROPRIEDADE_VEIC");
  // Kept in a member because the P_ fields below are shown and hidden together through this one
  // box.
  pnlProp_ = Grupo("Dados do Proprietário");
  pnlProp_->setObjectName("pnlProp");
  CampoTexto("P_NOME", "Nome", 60);
  CampoTexto("P_CPF", "CPF", 14);
  CampoTexto("P_CNPJ", "CNPJ", 20);
  CampoTexto("P_RNTRC", "RNTRC", 8, {}, true);
  CampoTexto("P_IE", "IE", 14);
  CampoRadio("P_TIPO", " Tipo de Propriedade : ", OpcoesTipoPropriedade());
  CampoLista("P_UF", "UF", OpcoesUF());
}

void TfrmCadVeiculos::Atualizado() { pnlProp_->setVisible(logica_->pnlPropVisivel()); }

}  // namespace registry
