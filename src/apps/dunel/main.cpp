// The issuer.
#include "shell/frm_menu.h"
#include "shell/inicio.h"
#include "sped/tela_sped.h"

int main(int argc, char** argv) {
  return app::ExecutaDunel(argc, argv, [](app::TfrmMenu& menu) { sped::RegistraTelaSped(menu); });
}
