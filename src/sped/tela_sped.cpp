/*
 * Registers the menu entry that opens the generation screen. The lambda shares ownership of the
 * data module, which is built on the first opening and reused by later ones.
 */
#include "sped/tela_sped.h"

#include <memory>

#include "data/dm.h"
#include "data/login_context.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "sped/frm_gera_sped.h"

namespace sped {

void RegistraTelaSped(app::TfrmMenu& menu) {
  // The data module lives as long as the main window that holds the entry.
  struct Modulo {
    // Members are destroyed in reverse order, so dm goes before the ai it was given.
    std::unique_ptr<app::QtAskInform> ai;
    std::unique_ptr<TDMSped> dm;
  };
  auto modulo = std::make_shared<Modulo>();
  app::TelaMenu tela;
  tela.modal = [modulo](QWidget* pai) {
    if (!data::DM) return;
    if (!modulo->dm) {
      modulo->ai = std::make_unique<app::QtAskInform>();
      modulo->dm = std::make_unique<TDMSped>(data::DM->Conec(), *modulo->ai, [] { return data::iEmp; });
    }
    // Set on each opening, since ai outlives the parent of any single call.
    modulo->ai->SetParent(pai);
    TfrmGeraSped::ShowForm(*modulo->dm, *modulo->ai, data::DM->ProgramFolder(), data::sCNPJEmpresa, pai);
  };
  menu.Registra(app::EntradaMenu::GeracaoSped, std::move(tela));
}

}  // namespace sped
