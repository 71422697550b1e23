#pragma once
// The group registration (TfrmCadGrupo's logic): one group at a time, its
// name and whether it is a super group. Insert, change and delete are checked
// against the group screen's rights, as every registration is.
#include <memory>
#include <string>

#include "registry/cad_novo.h"

namespace registry {

struct TBotoesGrupo {
  bool edits = false, novo = false, gravar = false, cancelar = false, alterar = false, excluir = false,
       consultar = false;
  bool operator==(const TBotoesGrupo&) const = default;
};

class TCadGrupoLogic {
public:
  TCadGrupoLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadGrupoLogic();
  void SetAcesso(TAcesso acesso) { acesso_ = std::move(acesso); }

  platform::db::TDataSet& QGrupo() { return *qgrupo_; }
  int Tag = 0;

  std::string codigo, EdtNome;
  int comboGrupo = 1;  // 0 "SIM", 1 "NÃO"
  TBotoesGrupo Botoes() const { return botoes_; }
  bool EditsLimpos() const { return limpos_; }

  // Tag 0 starts a new group at once; tag 1 shows the saved state.
  void FormShow();
  void btnNovoClick();
  void btnAlterarClick();
  // False when the name is blank ("Digite o Grupo", focus back) or nothing was saved.
  bool btnGravarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  // A group chosen in the group lookup (tag 0 of the user screen's callback
  // goes to the user being edited; here it is shown).
  void Carrega(int codGrupo);

private:
  bool Permite(std::string_view tipo);
  void Estado(char acao);
  void Mostra();

  data::TDM& dm_;
  app::IAskInform& ai_;
  TAcesso acesso_;
  std::unique_ptr<platform::db::TDataSet> qgrupo_;
  TBotoesGrupo botoes_;
  bool limpos_ = true;
};

}  // namespace registry
