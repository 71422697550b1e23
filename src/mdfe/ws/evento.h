#pragma once
// The event service: sends the queued MDF-e event (cancellation, closing,
// driver and document inclusion, payment) and keeps the processed event.
#include <cstdint>
#include <memory>
#include <string>

#include "mdfe/ws/webservice.h"

namespace mdfe {

class TMDFeEnvEvento : public TMDFeWebService {
public:
  TMDFeEnvEvento(TVAZaMDFe& AOwner, TEventoMDFe& AEvento);
  void Clear() override;

  int64_t idLote = 0;
  int cStat = 0;
  std::string xMotivo;
  dfe::TpcnTipoAmbiente TpAmb{};
  TRetEventoMDFe& EventoRetorno() { return *FEventoRetorno; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  TEventoMDFe& FEvento;
  std::string FCNPJ;
  std::unique_ptr<TRetEventoMDFe> FEventoRetorno;
};

}  // namespace mdfe
