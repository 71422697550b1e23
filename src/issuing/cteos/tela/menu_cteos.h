#pragma once
// The main menu's entry of the CT-e OS window.
namespace app {
class TfrmMenu;
void RegistraTelaCTeOS(TfrmMenu& menu);
}  // namespace app
