#include "issuing/cteos/tela/menu_cteos.h"

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cteos/tela/acoes_tela.h"
#include "issuing/cteos/tela/frm_cteos.h"
#include "shell/ask_inform.h"
#include "shell/frm_dialog.h"
#include "shell/frm_menu.h"

namespace app {

namespace {

IAskInform& AI() {
  if (data::DM)
    if (auto* ai = dynamic_cast<IAskInform*>(&data::DM->UI())) return *ai;
  static QtAskInform padrao;
  return padrao;
}

}  // namespace

void RegistraTelaCTeOS(TfrmMenu& menu) {
  TelaMenu t;
  t.filha = []() -> QWidget* {
    if (!data::DM) return nullptr;
    auto& ai = AI();
    auto* f = new TfrmCTeOS(*data::DM, ai);
    f->CTeOS().Acoes = MontaAcoesCTeOS(*f, *data::DM, ai);
    return f;
  };
  menu.Registra(EntradaMenu::CTeOS, t);
}

}  // namespace app
