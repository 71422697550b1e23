/*
 * Lays out the employee form over TCadFuncionarioLogic, naming the FUNCIONARIO column that each
 * box shows, and turns the state abbreviations into choices for the state list.
 */
#include "registry/pessoas/frm_cad_funcionario.h"

#include <QLineEdit>

namespace registry {

std::vector<TOpcao> OpcoesUF() {
  std::vector<TOpcao> r;
  // The stored value and the shown label are the same text, so the column holds "SP" just as the
  // list shows it.
  for (const auto& uf : SiglasUF()) r.push_back({uf, uf});
  return r;
}

TfrmCadFuncionario::TfrmCadFuncionario(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TDonoLogica(std::make_unique<TCadFuncionarioLogic>(dm, ai)),
      TfrmCadNovo(*logica_, "Cadastro de Funcionários", parent) {
  setObjectName("frmCadFuncionario");
  Grupo("Funcionário");
  // Read-only, as the logic assigns the code when a new row is saved.
  CampoTexto("COD_FUN", "Código")->setReadOnly(true);
  CampoTexto("DATA_ADM_FUN", "Admissão");
  CampoTexto("DATA_DEM_FUN", "Demissão");
  CampoTexto("NOME_FUN", "Nome do Funcionário", 60);
  // The length counts the punctuation: 11 digits, two dots and a dash make 14.
  CampoTexto("CPF_FUN", "CPF", 14, "000\\.000\\.000\\-00");
  CampoTexto("DOC_FUN", "Documento", 20);
  Grupo("Endereço / Contato");
  CampoTexto("END_FUN", "Endereço", 50);
  CampoTexto("BAI_FUN", "Bairro", 30);
  CampoTexto("CID_FUN", "Cidade", 30);
  CampoTexto("CEP_FUN", "Cep", 9, "00000\\-000");
  CampoLista("EST_FUN", "Estado", OpcoesUF());
  // A fixed line has eight digits after its area code, a mobile nine.
  CampoTexto("TEL_FUN", "Telefone", 14, "\\(00\\) 0000\\-0000;_");
  CampoTexto("CEL_FUN", "Celular", 15, "\\(00\\) 00000\\-0000;_");
  CampoTexto("OBS", "Obs", 100);
}

}  // namespace registry
