#pragma once
// Gives the main window the backup and restore window, the XML archive window
// (with its e-mail), the e-mail settings window, the safety backup that the
// exit offers, and the stop of the registry lookups at exit.
#include <filesystem>

namespace app {
class TfrmMenu;
class IAskInform;
}

namespace services {

// Registers the entries on `menu`; the data module (data::DM) must be open.
// `ai` and `pastaPrograma` are the program's dialogs and folder.
void RegistraServicos(app::TfrmMenu& menu, app::IAskInform& ai, const std::filesystem::path& pastaPrograma);
// The same with the Qt dialogs and the folder of the running program.
void RegistraServicos(app::TfrmMenu& menu);

}  // namespace services
