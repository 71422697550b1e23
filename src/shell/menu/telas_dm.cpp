/*
 * Wraps screen factories in closures that look up the global data module when the entry is opened,
 * not when it is registered, so entries can be built before a module exists.
 */
#include "shell/menu/telas_dm.h"

#include "data/dm.h"
#include "data/login_context.h"
#include "shell/dialogos/frm_dialog.h"

namespace app {

IAskInform& AskInformDM() {
  if (data::DM)
    if (auto* ai = dynamic_cast<IAskInform*>(&data::DM->UI())) return *ai;
  // Static, so the returned reference outlives the call.
  static QtAskInform padrao;
  return padrao;
}

TelaMenu TelaFilhaDM(std::function<QWidget*(data::TDM& dm, IAskInform& ai)> cria) {
  TelaMenu t;
  t.filha = [cria = std::move(cria)]() -> QWidget* {
    if (!data::DM) return nullptr;
    return cria(*data::DM, AskInformDM());
  };
  return t;
}

TelaMenu TelaModalDM(std::function<void(data::TDM& dm, IAskInform& ai, QWidget* pai)> mostra) {
  TelaMenu t;
  t.modal = [mostra = std::move(mostra)](QWidget* pai) {
    if (data::DM) mostra(*data::DM, AskInformDM(), pai);
  };
  return t;
}

}  // namespace app
