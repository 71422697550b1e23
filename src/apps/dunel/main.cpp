// The issuer.
#include "shell/inicio.h"

int main(int argc, char** argv) { return app::ExecutaDunel(argc, argv); }
