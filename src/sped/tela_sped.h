#pragma once
// The main window's "Geração de SPED" entry: a modal screen over the issuer's
// data module and connection.
namespace app {
class TfrmMenu;
}

namespace sped {
void RegistraTelaSped(app::TfrmMenu& menu);
}  // namespace sped
