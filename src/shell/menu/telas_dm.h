#pragma once
// The main menu's entries of the screens that work over the open data module.
#include <QWidget>
#include <functional>

#include "shell/menu/frm_menu.h"

namespace data {
class TDM;
}

namespace app {

class IAskInform;

// The program's ask/inform service is the data module's; a build without
// one (a test) falls back to the plain dialogs.
IAskInform& AskInformDM();

// An entry whose tab `cria` makes over the open data module; with none open it opens nothing.
TelaMenu TelaFilhaDM(std::function<QWidget*(data::TDM& dm, IAskInform& ai)> cria);
// An entry whose modal window `mostra` shows over the open data module; with none open it shows nothing.
TelaMenu TelaModalDM(std::function<void(data::TDM& dm, IAskInform& ai, QWidget* pai)> mostra);

}  // namespace app
