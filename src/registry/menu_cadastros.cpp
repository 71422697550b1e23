/*
 * Links the registration entries of the main menu to the windows they open. RegistraCadastros
 * builds no window itself: it hands the menu a function for each entry, mostly made by Tela from
 * the form's class.
 */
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
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/menu/telas_dm.h"

namespace registry {

namespace {

// Form must derive from QWidget and be constructible from (dm, ai). The lambda returns a plain
// QWidget* and keeps no copy, so ownership goes to the caller.
template <class Form>
app::TelaMenu Tela() {
  return app::TelaFilhaDM([](data::TDM& dm, app::IAskInform& ai) -> QWidget* { return new Form(dm, ai); });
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
  // Registered through the function Mostra, not through a constructor, so Tela does not fit here.
  menu.Registra(app::EntradaMenu::RelViagem, app::TelaModalDM(&TfrmRelViagem::Mostra));
}

}  // namespace registry
