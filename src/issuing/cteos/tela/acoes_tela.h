#pragma once
// The wiring of the CT-e OS window's document buttons to the program's
// actions, all in one place.
#include "issuing/cteos/tela/cteos_tela.h"

namespace data {
class TDM;
}

namespace app {

class IAskInform;
class TfrmCTeOS;

// The actions of the window `janela`, which live as long as it does.
TAcoesDocumentoCTeOS MontaAcoesCTeOS(TfrmCTeOS& janela, data::TDM& dm, IAskInform& ai);

}  // namespace app
