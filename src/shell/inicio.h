#pragma once
// The issuer's start: the data module and its database (laid on a new
// machine), the version check, the login, the company selection, then the
// main window and its message loop.
#include <functional>

namespace app {

class TfrmMenu;

// Gives the main window the screens that this build has.
using RegistraTelas = std::function<void(TfrmMenu&)>;

int ExecutaDunel(int argc, char** argv, const RegistraTelas& registra = {});

}  // namespace app
