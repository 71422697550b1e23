#pragma once
// The main menu's entry of the MDF-e window.
namespace app {
class TfrmMenu;
void RegistraTelaMDFe(TfrmMenu& menu);
}  // namespace app
