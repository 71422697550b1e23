#pragma once
// The issuer's start: the data module and its database (laid on a new
// machine), the version check, the login, the company selection, then the
// main window and its message loop.
#include <filesystem>
#include <functional>

namespace app {

class TfrmMenu;

// Gives the main window the screens that this build has.
using RegistraTelas = std::function<void(TfrmMenu&)>;

// Inside the program's application (platform::ui::TAplicacao), already made.
int ExecutaDunel(const RegistraTelas& registra = {});

class IAskInform;

// The same start inside a running application, from the program folder
// `pasta`: the exit code once the main window has closed (0), or 1 when the
// start could not go on, or 128 + the signal when SIGTERM or SIGINT ended it.
// `aoMostrar` sees the main window once it is shown.
int Executa(const std::filesystem::path& pasta, IAskInform& ai, const RegistraTelas& registra = {},
            const std::function<void(TfrmMenu&)>& aoMostrar = {});

}  // namespace app
