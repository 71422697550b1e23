#pragma once
// TDMFuncoesMDFe: the MDF-e data module. Numbers one MDFE_NEW row, fills the
// MDF-e component's manifest from it and its child rows, has the component
// generate, sign, validate, save and send it, records the authority's answer
// in the row and prints the DAMDFE. ArquivoMDFe is where a manifest's XML
// lies, for whoever writes it and whoever reads it later.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/numeracao.h"
#include "platform/util/dates/datetime.h"
#include "services/rede/espera_rede.h"
#include "shell/dialogos/mensagens.h"

namespace data {
class TDM;
class TAskInform;
}
namespace mdfe {
class TVAZaMDFe;
class TManifesto;
}

namespace app {

// The XML of a manifest: the component's MDF-e folder of the month of
// DH_SAIDA (the current company's CNPJ) and the key followed by "-mdfe.xml".
std::string ArquivoMDFe(mdfe::TVAZaMDFe& comp, platform::util::TDateTime DhSaida, const std::string& Chave);

// Of the CT-e keys given, those another manifest of the company (not
// `CodigoProprio`) still carries in transit (authorised, neither closed nor
// cancelled): one line each, naming the CT-e and that manifest. The same
// cargo manifested twice is refused.
std::vector<std::string> CTeEmTransito(data::TDM& DM, const std::vector<std::string>& Chaves, int32_t CodigoProprio);

// A message of the issuer's catalogue (shell/dialogos/mensagens.h) through
// the data module's ask/inform service; the answer of a question, true otherwise.
bool AvisoMDFe(data::TAskInform& ui, Mensagem m, const std::vector<std::string>& args = {});

class TDMFuncoesMDFe {
public:
  explicit TDMFuncoesMDFe(data::TDM& DM);

  // Loads the company's parameters into the components; TDM::CarregaParametros
  // unless replaced. False stops the send.
  std::function<bool(bool CTEOS)> CarregaParametros;
  // The validation error viewer: alerts, full validation text, message.
  std::function<void(const std::string&, const std::string&, const std::string&)> MostraErrosValidacao;
  // Saves the authorised DAMDFE as PDF and previews it; by default through
  // the component's printer.
  std::function<void(mdfe::TManifesto&)> ImprimirDAMDFE;
  // Runs the transmission (the one step that waits on the authority); inline
  // unless the window gives its runner (TEsperaRede), which keeps it painting.
  services::TRodaRede Transmitir;

  // Sends the MDFE_NEW row `Codigo` of the current company; true only when
  // it was authorised in this call (100 or 150).
  bool EnviaMDFe(int32_t Codigo);

  // Gives the row its series and number through data::Numera, MDFE_NUMERO
  // being the last number given.
  using TNumeracao = data::TNumeracao;
  TNumeracao Numerar(int32_t Codigo);

  // Fills the component's one manifest from the row (numbered already).
  // False when the row is missing.
  bool PreencheMDFe(int32_t Codigo);

private:
  data::TDM& DM_;
};

}  // namespace app
