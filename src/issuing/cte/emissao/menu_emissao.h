#pragma once
// The main menu's entry of the CT-e window.
namespace app {
class TfrmMenu;
void RegistraTelaCte(TfrmMenu& menu);
}  // namespace app
