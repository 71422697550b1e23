/*
 * Drives the screen for one user group: a dataset limited to a single COD_GRUPO holds the row, and
 * its values are copied into plain edit members and written back on save. A new, change or delete
 * request passes the rights check first, then moves the dataset, then Estado sets the buttons to
 * match. Saving relies on the insert or edit state left by the earlier click. A group picked in a
 * lookup enters through Carrega, which reopens the query with another code.
 */
#include "registry/acesso/cad_grupo.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "platform/util/text/text.h"

namespace registry {

using platform::db::TDataSetState;
using app::Mensagem;

TCadGrupoLogic::TCadGrupoLogic(data::TDM& dm, app::IAskInform& ai) : dm_(dm), ai_(ai) {
  acesso_ = [this](std::string_view f, std::string_view t) { return dm_.Acesso(f, t); };
  qgrupo_ = std::make_unique<platform::db::TDataSet>(dm.TRPrinc(),
                                                     "SELECT * FROM GRUPO_USUARIO WHERE COD_GRUPO = :COD_GRUPO");
  qgrupo_->SetUpdateTable("GRUPO_USUARIO", {"COD_GRUPO"});
  dm.ChaveNova(*qgrupo_, "GRUPO_USUARIO", "COD_GRUPO");
  qgrupo_->Open();  // without a value: empty
}

TCadGrupoLogic::~TCadGrupoLogic() { qgrupo_->Close(); }

bool TCadGrupoLogic::Permite(std::string_view tipo) {
  bool ok = false;
  try {
    // An empty acesso_ counts as no right, and a check that throws is reported and refused too.
    ok = acesso_ && acesso_(data::funcoes::Grupos, tipo);
  } catch (const std::exception& e) {
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return false;
  }
  if (!ok) app::Mostra(ai_, Mensagem::SemPermissaoGrupo);
  return ok;
}

// Each list follows the field order of TBotoesGrupo: 'A' turns on edits, gravar, cancelar and
// excluir and leaves the rest off. 'N' and 'C' also blank the edits and put comboGrupo back to 1.
void TCadGrupoLogic::Estado(char acao) {
  switch (acao) {
    case 'N': botoes_ = {true, false, true, true, false, false, false}; limpos_ = true; break;
    case 'A': botoes_ = {true, false, true, true, false, true, false}; limpos_ = false; break;
    case 'G': botoes_ = {false, true, false, false, true, true, true}; limpos_ = false; break;
    case 'C': botoes_ = {false, true, false, false, false, false, true}; limpos_ = true; break;
  }
  if (limpos_) {
    codigo.clear();
    EdtNome.clear();
    comboGrupo = 1;
  }
}

void TCadGrupoLogic::Mostra() {
  auto& q = *qgrupo_;
  if (!q.Active() || q.IsEmpty()) return;
  codigo = q.FieldByName("COD_GRUPO").AsString();
  EdtNome = q.FieldByName("NOME_GRUPO").AsString();
  // Only a trimmed "S" selects 0; an empty or different value shows as not super.
  comboGrupo = platform::util::Trim(q.FieldByName("SUPER_GRUPO").AsString()) == "S" ? 0 : 1;
}

void TCadGrupoLogic::FormShow() {
  if (Tag == 0) btnNovoClick();
  else if (Tag == 1) Estado('G');
}

void TCadGrupoLogic::btnNovoClick() {
  // Nobody makes a group, let alone a super group, without the right.
  if (!Permite("I")) return;
  qgrupo_->Append();
  Estado('N');
}

void TCadGrupoLogic::btnAlterarClick() {
  auto& q = *qgrupo_;
  if (!q.Active() || q.IsEmpty()) return;
  if (!Permite("A")) return;
  q.Edit();
  Estado('A');
  Mostra();
}

bool TCadGrupoLogic::btnGravarClick() {
  auto& q = *qgrupo_;
  if (q.State() != TDataSetState::dsInsert && q.State() != TDataSetState::dsEdit) return false;
  if (platform::util::Trim(EdtNome).empty()) {
    app::Mostra(ai_, Mensagem::DigiteGrupo);
    return false;
  }
  try {
    if (q.State() == TDataSetState::dsInsert) {
      int cod = 0;
      try {
        // The code is asked for at save time, so a new group that is cancelled never requests one.
        cod = dm_.BuscaUltimoCodigo("GRUPO_USUARIO", "COD_GRUPO");
      } catch (const std::exception& e) {
        app::Mostra(ai_, Mensagem::ErroBuscarUltimoCodigo, {},
                    std::string("Erro interno ao buscar ultimo código\n") + e.what());
        return false;
      }
      q.SetField("COD_GRUPO", cod);
    }
    q.SetField("NOME_GRUPO", EdtNome);
    q.SetField("SUPER_GRUPO", comboGrupo == 0 ? "S" : "N");
    q.Post();
  } catch (const std::exception& e) {
    // Estado is not called here, so the buttons and the typed text stay as they were for another
    // try.
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return false;
  }
  Estado('G');
  Mostra();
  return true;
}

void TCadGrupoLogic::btnCancelarClick() {
  qgrupo_->Cancel();
  Estado('C');
}

void TCadGrupoLogic::btnExcluirClick() {
  auto& q = *qgrupo_;
  if (!q.Active() || q.IsEmpty()) return;
  if (!Permite("E")) return;
  if (!app::Mostra(ai_, Mensagem::ConfirmaExclusaoGrupo)) return;
  try {
    // Excluir is also enabled during a change, so the pending edit is dropped before the row is
    // deleted.
    if (q.State() == TDataSetState::dsEdit) q.Cancel();
    q.Delete();
  } catch (const std::exception& e) {
    app::Mostra(ai_, Mensagem::ErroGravarRegistro, {e.what()}, e.what());
    return;
  }
  Estado('C');
}

void TCadGrupoLogic::Carrega(int codGrupo) {
  auto& q = *qgrupo_;
  q.Close();
  q.ParamByName("COD_GRUPO") = codGrupo;
  q.Open();
  Estado('G');
  Mostra();
}

}  // namespace registry
