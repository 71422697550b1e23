#pragma once
// The CT-e OS correction letters (event 110110): the texts of CTE_OS_CCE of
// one CT-e OS, each correcting the observation field, sent all together as
// one event with the sequence of the letter sent, and the print of the
// registered event. No widgets.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/dataset.h"
#include "platform/util/types.h"
#include "services/rede/espera_rede.h"

namespace data {
class TDM;
}

namespace app {

class IAskInform;

class TCartaCorrecaoCTeOSLogic {
public:
  // `CodCTeOS`: the CT-e OS screen's current row, read whenever needed.
  TCartaCorrecaoCTeOSLogic(data::TDM& dm, IAskInform& ai, std::function<int32_t()> CodCTeOS);
  ~TCartaCorrecaoCTeOSLogic();

  // The letters of the CT-e OS, newest first, with DESC_STATUS.
  platform::db::TDataSet& QCartas() { return *cartas_; }

  void FormShow();
  bool Editando() const;

  void btnNovoClick();
  // False when refused ("Digite algo para correção!"): `Foco` is then "valor".
  bool btnSalvarClick();
  void btnCancelarClick();
  std::string Foco;

  void btnEnviarClick();
  void btnImprimirClick();

  // The CT-e OS's XML and the current letter's registered event, in the
  // CT-e component's folders (model 67).
  std::string ArquivoCTeOS();
  std::string ArquivoEvento();

  // The rights check (function "CT2"); by default the user's.
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;
  // Runs the network step of the send; inline when empty.
  services::TRodaRede Transmitir;
  // The event print and its PDF; by default the component's.
  std::function<void()> ImprimirEvento;

private:
  struct TCTeOS {
    bool achou = false;
    std::string chave;
    int32_t status = 0;
    platform::util::TDateTime emissao;
  };
  TCTeOS LerCTeOS();
  std::string ArquivoCTeOS(const TCTeOS& os);
  void PreparaComponente();
  void Abrir(int32_t seq = 0);

  data::TDM& dm_;
  IAskInform& ai_;
  std::function<int32_t()> codCTeOS_;
  std::unique_ptr<platform::db::TDataSet> cartas_;
};

}  // namespace app
