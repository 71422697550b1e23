#include "issuing/cteos/tela/acoes_tela.h"

#include "data/dm.h"
#include "issuing/cteos/tela/frm_cteos.h"
#include "shell/ask_inform.h"

namespace app {

TAcoesDocumentoCTeOS MontaAcoesCTeOS(TfrmCTeOS& janela, data::TDM& dm, IAskInform& ai) {
  (void)dm;
  (void)ai;
  TAcoesDocumentoCTeOS a;
  // The window's data module numbers and complements; its sending runs the
  // network step through the window, which keeps painting meanwhile
  // (janela.Transmitir). The entries not filled here leave their buttons off.
  TDMCTeOS& os = janela.CTeOS().DMCTeOS();
  (void)os;
  return a;
}

}  // namespace app
