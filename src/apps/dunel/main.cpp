// The issuer.
#include "services/registro_servicos.h"
#include "shell/inicio.h"

int main(int argc, char** argv) {
  return app::ExecutaDunel(argc, argv, [](app::TfrmMenu& menu) { services::RegistraServicos(menu); });
}
