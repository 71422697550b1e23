#include "registry/menu_cadastros.h"

#include "data/dm.h"
#include "data/login_context.h"
#include "registry/acesso/frm_cad_usuario.h"
#include "registry/fiscal/frm_cad_cfop.h"
#include "registry/frota/frm_cad_siglas.h"
#include "registry/frota/frm_cad_veiculos.h"
#include "registry/frota/frm_cria_rota.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "registry/pessoas/frm_cad_funcionario.h"
#include "registry/viagens/frm_cad_viagem.h"
#include "registry/viagens/frm_rel_viagem.h"
#include "shell/frm_dialog.h"
#include "shell/frm_menu.h"

namespace registry {

namespace {

// The program's ask/inform service is the data module's; a build without
// one (a test) falls back to the plain dialogs.
app::IAskInform& AI() {
  if (data::DM)
    if (auto* ai = dynamic_cast<app::IAskInform*>(&data::DM->UI())) return *ai;
  static app::QtAskInform padrao;
  return padrao;
}

template <class Form>
app::TelaMenu Tela() {
  app::TelaMenu t;
  t.filha = []() -> QWidget* {
    if (!data::DM) return nullptr;
    return new Form(*data::DM, AI());
  };
  return t;
}

}  // namespace

void RegistraCadastros(app::TfrmMenu& menu) {
  menu.Registra(app::EntradaMenu::Clientes, Tela<TfrmCadCliente>());
  menu.Registra(app::EntradaMenu::Funcionarios, Tela<TfrmCadFuncionario>());
  menu.Registra(app::EntradaMenu::Veiculos, Tela<TfrmCadVeiculos>());
  menu.Registra(app::EntradaMenu::Siglas, Tela<TfrmCadSiglas>());
  menu.Registra(app::EntradaMenu::CriaRota, Tela<TfrmCriaRota>());
  menu.Registra(app::EntradaMenu::CFOP, Tela<TfrmCadCFOP>());
  menu.Registra(app::EntradaMenu::CadastroUsuario, Tela<TfrmCadUsuario>());
  menu.Registra(app::EntradaMenu::Viagem, Tela<TfrmCadViagem>());
  app::TelaMenu relViagem;
  relViagem.modal = [](QWidget* pai) {
    if (data::DM) TfrmRelViagem::Mostra(*data::DM, AI(), pai);
  };
  menu.Registra(app::EntradaMenu::RelViagem, relViagem);
}

}  // namespace registry
