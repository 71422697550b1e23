// The issuer.
#include "registry/menu_cadastros.h"
#include "shell/inicio.h"

int main(int argc, char** argv) {
  return app::ExecutaDunel(argc, argv, [](app::TfrmMenu& menu) { registry::RegistraCadastros(menu); });
}
