#pragma once
// What the correction letters of the CT-e and of the CT-e OS share: the
// document's XML loaded from its folder, the letter built as one event
// (code 110110) and sent, and the registered event read back for printing.
// No widgets.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/util/dates/datetime.h"
#include "services/rede/espera_rede.h"

namespace cte {
class TVAZaCTe;
}

namespace app {

class IAskInform;

// One correction item; `Numero` is the item number as stored (empty: none).
struct TItemCarta {
  std::string Grupo, Campo, Valor, Numero;
};

// Loads the document's XML into the component's list. A missing file gives
// "Arquivo não Encontrado" with its path and false.
bool CarregaDocumentoCarta(cte::TVAZaCTe& comp, IAskInform& ai, const std::string& arquivo);

// Empties the event queue and fills one correction letter of the document
// `chave` with sequence `seq` and the items in the given order. An item
// number that is no integer raises before anything is sent.
void MontaEventoCarta(cte::TVAZaCTe& comp, const std::string& chave, int32_t seq, const std::vector<TItemCarta>& itens);

// Sends the queued event as lot 1 through the window's network hook (inline
// when empty) and gives the authority's protocol. A refusal or a
// communication failure raises.
std::string EnviaEventoCarta(cte::TVAZaCTe& comp, const services::TRodaRede& roda = {});

// The registered event of the letter `seq` of `chave`, in the component's
// folder of correction-letter events for the moment `data`.
std::string ArquivoEventoCarta(cte::TVAZaCTe& comp, const std::string& chave, int32_t seq,
                               platform::util::TDateTime data);

// Empties the event queue and reads the registered event `arquivo` into it.
void CarregaEventoCarta(cte::TVAZaCTe& comp, const std::string& arquivo);

}  // namespace app
