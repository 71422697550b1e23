// The issuer: the shell, with the menu entries of every family of screens.
#include "issuing/cte/emissao/menu_emissao.h"
#include "registry/menu_cadastros.h"
#include "services/registro_servicos.h"
#include "shell/frm_menu.h"
#include "shell/inicio.h"
#include "sped/tela_sped.h"

int main(int argc, char** argv) {
  return app::ExecutaDunel(argc, argv, [](app::TfrmMenu& menu) {
    registry::RegistraCadastros(menu);
    services::RegistraServicos(menu);
    sped::RegistraTelaSped(menu);
    app::RegistraTelaCte(menu);
  });
}
