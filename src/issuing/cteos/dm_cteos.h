#pragma once
// The CT-e OS data module (TDMCTeOS): the numbering of a stored CT-e OS row
// from the company's CT-e OS parameters, its complement, and the sending of
// the row as a CT-e OS (model 67, layout 4.00, road passenger transport).
// No widgets.
#include <cstdint>
#include <functional>
#include <string>

#include "data/numeracao.h"
#include "services/rede/espera_rede.h"

class QDate;

namespace cte {
class Conhecimento;
}
namespace data {
class TDM;
}

namespace app {

class TDMCTeOS {
public:
  explicit TDMCTeOS(data::TDM& dm);

  using TNumeracao = data::TNumeracao;
  // Gives the row `cod` of the current company the next CT-e OS number and
  // series and its eight-digit numeric code, with the next number stored in
  // the parameters (CTEOS_NUMERO), through data::Numera; a row already
  // numbered keeps its number and code.
  TNumeracao Numerar(int32_t cod);

  // "Emitir CTe-OS Complementar": stores a new row that complements the row
  // `cod` and returns its code (0 when refused). The new row takes the
  // original's data but none of its number, key, protocol, numeric code or
  // states: it is a document not yet sent, of value 0, pointing at the
  // original's key.
  int32_t NovoComplemento(int32_t cod);

  // Stores the answer `cStat` of a consultation in the row `cod`. An
  // authorised row only moves to cancelled and a cancelled or voided row
  // never moves: no answer (0) or an error code leaves them as they were.
  // 150 (authorised out of time) is kept as authorised. True when stored.
  bool GravaConsulta(int32_t cod, int32_t cStat);

  // The rights check of the CT-e OS screen (function "CT2"); tests replace it.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;
  // Loads the company's parameters into the components (CT-e OS mode when
  // true); TDM::CarregaParametros unless replaced. False stops the send.
  std::function<bool(bool CTEOS)> CarregaParametros;
  // The validation error viewer: alerts, full validation text, message.
  std::function<void(const std::string&, const std::string&, const std::string&)> MostraErrosValidacao;
  // The DACTE-OS preview of the authorised document; the document's printer unless replaced.
  std::function<void(cte::Conhecimento&)> ImprimirDACTE;
  // Runs each step that waits on the authority (the send here, the
  // consultations, events and voiding of TAcoesCTeOS); inline unless the
  // window gives its runner, which keeps it painting.
  services::TRodaRede Transmitir;

  // "Enviar": checks the row `cod`, numbers it on its first sending, fills,
  // signs, validates and saves the CT-e OS, sends it and stores the answer;
  // an authorised document is saved with its protocol and printed. Every
  // refusal and failure is shown inside the call. A closed row (authorised,
  // cancelled, voided) or one whose number the authority spent is never sent
  // again; a rejected one is, under the same number and key.
  void EnviarCTeOS(int32_t cod);
  // Fills the CT-e component's one document from the row `cod` as it is
  // stored (no numbering); false, with the reason shown, when it cannot be.
  bool PreencheCTeOS(int32_t cod);

  // How the last EnviarCTeOS ended, for the caller and the tests.
  enum class TEnvio { NaoEnviado, Autorizado, Rejeitado, Denegado, Falhou };
  TEnvio UltimoEnvio() const { return envio_; }

private:
  // The viewer with its message alone.
  void Mostra(const std::string& mensagem);

  data::TDM& DM_;
  TEnvio envio_ = TEnvio::NaoEnviado;
};

// The saved XML of the CT-e OS with key `chave` issued at `emissao`: in the
// CT-e component's folder of that date, else in the "CTe" folder beside it;
// empty when neither holds it, `procurado` then the second place looked at.
std::string ArquivoCTeOS(data::TDM& dm, const std::string& chave, const QDate& emissao, std::string* procurado);

// The status a row keeps for the authority's answer: 150 is authorised.
int32_t StatusCTeOS(int32_t cStat);
// Authorised, cancelled and voided rows are closed: they are neither changed
// nor sent again. A rejected row (any other code) is corrected and sent again.
bool CTeOSFechada(int32_t status);
// The row's status after a consultation answered `cStat`.
int32_t StatusAposConsulta(int32_t atual, int32_t cStat);

// Eight digits from the secure generator, never 0.
int32_t CodigoNumericoCTeOS();

}  // namespace app
