#pragma once
// The event service: sends the queued CT-e event (cancellation, correction
// letter and the other kinds) signed in an envelope of its own and, once the
// authority registered it, keeps the processed event procEventoCTe.
#include <cstdint>
#include <memory>
#include <string>

#include "cte/evento.h"
#include "cte/xml/evento_ret.h"
#include "cte/ws/webservice.h"

namespace cte {

class TCTeEnvEvento : public TCTeWebService {
public:
  TCTeEnvEvento(TVAZaCTe& AOwner, evento::TEventoCTe& AEvento);
  void Clear() override;

  int64_t idLote = 0;
  int cStat = 0;
  std::string xMotivo;
  dfe::TpcnTipoAmbiente TpAmb{};
  evento::TRetEventoCTe& EventoRetorno() { return *FEventoRetorno; }

  // The event folder of the first queued event's kind, for today.
  std::string GerarPathEvento(const std::string& CNPJ = "", const std::string& IE = "");

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void DefinirEnvelopeSoap() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  evento::TEventoCTe& FEvento;
  std::string FCNPJ;
  std::string FIE;
  std::unique_ptr<evento::TRetEventoCTe> FEventoRetorno;
};

}  // namespace cte
