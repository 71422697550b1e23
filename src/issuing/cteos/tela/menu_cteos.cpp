/*
 * Registers with the main menu a factory that builds the CT-e OS window on its data module, then
 * attaches the actions, which need the finished window.
 */
#include "issuing/cteos/tela/menu_cteos.h"

#include "data/dm.h"
#include "issuing/cteos/tela/acoes_tela.h"
#include "issuing/cteos/tela/frm_cteos.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/menu/frm_menu.h"
#include "shell/menu/telas_dm.h"

namespace app {

void RegistraTelaCTeOS(TfrmMenu& menu) {
  menu.Registra(EntradaMenu::CTeOS, TelaFilhaDM([](data::TDM& dm, IAskInform& ai) -> QWidget* {
    auto* f = new TfrmCTeOS(dm, ai);
    f->CTeOS().Acoes = MontaAcoesCTeOS(*f, dm, ai);
    return f;
  }));
}

}  // namespace app
