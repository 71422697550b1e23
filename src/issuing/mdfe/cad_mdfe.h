#pragma once
// The MDF-e window's logic (TfrmCadMDFe): the company's manifests on the base
// registration screen, their status texts, the editing lock of a sent
// manifest, the filter, the detail grids (CT-e keys, typed documents, route
// states, CIOT codes) and the list's actions, bound to the data module and
// the later actions. No widgets: the form binds to this.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "registry/cad_novo.h"
#include "registry/internal/dono.h"

namespace app {

class TDMFuncoesMDFe;
class TAcoesMDFe;

// MSG_STATUS of a STATUS_GERAL value ("" for any other).
const char* MsgStatusMDFe(int status);
// Its colour in the list: "blue", "green", "gray" (system grey text), "red" or "".
const char* CorStatusMDFe(int status);

// One detail grid of the manifest: a child table keyed by its parent's code
// and ORDEM, given the next ORDEM when posted.
class TGradeMDFe {
public:
  TGradeMDFe(data::TDM& dm, std::string tabela, std::string pai, std::string sql);
  ~TGradeMDFe();
  platform::db::TDataSet& Q() { return *q_; }
  void Abrir(int codigo);
  void Fechar();
  // The new-item row and the grid's changes: only while the manifest is unsent.
  bool Editavel = false;
  // A new row with these values, posted at once (false: refused or failed).
  bool Adiciona(const std::vector<std::pair<std::string, QVariant>>& valores);
  bool Exclui();
  // Run before a row is posted; false deletes the pending row.
  std::function<bool(platform::db::TDataSet&)> AntesGravar;
  std::function<void(const std::exception&)> Falha;

private:
  data::TDM& dm_;
  std::string tabela_, pai_;
  std::unique_ptr<platform::db::TDataSet> q_;
  int codigo_ = 0;
};

class TCadMDFeLogic : private registry::internal::TDonoDataSet, public registry::TCadNovoLogic {
public:
  static const char* const kSql;
  static const char* const kOrdem;
  TCadMDFeLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadMDFeLogic() override;

  platform::db::TDataSet& QMDFe() { return *dono_; }
  int Codigo() const;
  int Status() const;
  std::string MsgStatus() const { return MsgStatusMDFe(Status()); }
  // The consult's result is stored through the lock while this is true.
  bool PodeEditar = false;
  // Alterar, Excluir and the grids' new rows: only while STATUS_GERAL is 0.
  bool Editavel() const;
  // The loading municipality is chosen only for own cargo.
  bool CarregamentoLigado() const;

  // The toolbar: Alterar and Excluir also follow the editing lock.
  registry::TBarra BarraMDFe() const;
  void excluirClick();

  void FormShow() override;
  void btnFiltroClick(const std::string& filtro) override;

  TGradeMDFe CTes, DocsManuais, Percurso, CIOT;
  void AbrirGrades();
  // The CT-e offered for linking (QTodosCTes) and their keys.
  std::vector<std::string> TodosCTes();

  // CIOT rows: the dialog edits the pending row; true for "Salvar".
  using TDialogo = std::function<bool(platform::db::TDataSet&)>;
  bool IncluirCIOT(const TDialogo& dialogo);
  bool AlterarCIOT(const TDialogo& dialogo);
  bool ExcluirCIOT();

  // The list's actions, bound by the program (tests bind their own).
  std::function<bool(int codigo)> EnviaMDFe;
  TAcoesMDFe* Acoes = nullptr;
  std::function<void()> AbreAssistente;
  // "Assistente": the wizard inserts a manifest, so it asks the insert right.
  void btnAssitenteClick();
  void btnValidarClick();
  void btnStatusClick();
  // "Consulta" and "Consulta Não Encerrados"; `shift`: the repair mode.
  void btnConsultarClick(bool shift);
  void btnCancelarClick();
  void AdvGlowButton1Click();
  void E2Click(int tag);
  void btnImprimirClick();
  void btnEmailClick();
  // Reads the current row again after an action changed it.
  void AtualizaLinha();
  // Reads the list again and marks the manifest `codigo` (0: the row stays),
  // so the list's actions reach the one the wizard just made.
  void MostraManifesto(int codigo);

protected:
  void DepoisInserir() override;
  void DepoisRolar() override;
  std::string ExpressaoFiltro(const std::string& campo) const override;
  TOrigem OrigemColuna(const std::string& campo) const override;

private:
  void Trava();
  // The current row's code; 0, after saying so, when the list has none
  // (`acao`: what the clerk asked for, as the message names it).
  int CodigoPara(const char* acao);
};

}  // namespace app
