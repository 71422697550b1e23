#pragma once
// The main menu's entries of the registrations: each screen that this build
// has registers its entry; the main window shows only those.
namespace app {
class TfrmMenu;
}

namespace registry {

// Customers, employees, vehicles, CFOP, users, trips and the trip report, over the data module of
// the running program and its ask/inform service.
void RegistraCadastros(app::TfrmMenu& menu);

}  // namespace registry
