/*
 * Builds the service objects around one owner and runs the two calls that raise on failure. Envia
 * clears the sender and the poller, sends, polls if a receipt came back, and leaves the outcome in
 * the poller, so callers find it in Retorno() on either road. The owner's manifest list is shared
 * by the services that take it, which is how one sees what another stored.
 */
#include "mdfe/ws/servicos.h"

#include "mdfe/manifestos.h"

namespace mdfe {

TWebServices::TWebServices(TVAZaMDFe& AOwner)
    : FVAZaMDFe(AOwner),
      FStatusServico(std::make_unique<TMDFeStatusServico>(AOwner)),
      FEnviar(std::make_unique<TMDFeRecepcao>(AOwner, AOwner.Manifestos())),
      FRetorno(std::make_unique<TMDFeRetRecepcao>(AOwner, AOwner.Manifestos())),
      FRecibo(std::make_unique<TMDFeRecibo>(AOwner, AOwner.Manifestos())),
      FConsulta(std::make_unique<TMDFeConsulta>(AOwner, AOwner.Manifestos())),
      FEnvEvento(std::make_unique<TMDFeEnvEvento>(AOwner, AOwner.EventoMDFe())),
      FConsMDFeNaoEnc(std::make_unique<TMDFeConsultaMDFeNaoEnc>(AOwner)),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)),
      FEnvioWebService(std::make_unique<TMDFeEnvioWebService>(AOwner)) {}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia(int64_t ALote, bool ASincrono) { return Envia(std::to_string(ALote), ASincrono); }

void TWebServices::PassarResultadoDoEnvio() {
  auto& e = *FEnviar;
  auto& r = *FRetorno;
  r.TpAmb = e.TpAmb;
  r.verAplic = e.verAplic;
  r.cStat = e.cStat;
  r.xMotivo = e.xMotivo;
  r.cUF = e.cUF;
  r.SetMsg(e.Msg());
  r.SetRecibo(e.Recibo());
  r.Protocolo = e.Protocolo;
}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono) {
  // Clearing the poller also wipes from the loaded manifests what its last answer gave them, so it
  // must come before the new send.
  FEnviar->Clear();
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  FEnviar->Sincrono = ASincrono;

  if (!FEnviar->Executar()) {
    // Copied before raising, so a caller that catches the exception still finds the status and
    // reason in Retorno().
    PassarResultadoDoEnvio();
    FVAZaMDFe.GerarException(FEnviar->Msg());
  }

  // Polling needs a receipt. The reception always runs synchronously and
  // brings none, and a query without one could only be refused after the
  // manifest was authorised, so the answer in hand is the result then.
  const bool esperaRecibo = !ASincrono || FEnviar->cStat == 103;
  if (esperaRecibo && !FEnviar->Recibo().empty()) {
    FRetorno->SetRecibo(FEnviar->Recibo());
    if (!FRetorno->Executar()) FVAZaMDFe.GerarException(FRetorno->Msg());
  }

  // Tests the sender's flag and not ASincrono, because the reception turns it on while it runs.
  if (FEnviar->Sincrono) PassarResultadoDoEnvio();
  return true;
}

bool TWebServices::ConsultaMDFeNaoEnc(const std::string& ACNPJCPF) {
  FConsMDFeNaoEnc->CNPJCPF = ACNPJCPF;
  // Failure leaves by exception, so true is the one value returned.
  if (!FConsMDFeNaoEnc->Executar()) FVAZaMDFe.GerarException(FConsMDFeNaoEnc->Msg());
  return true;
}

}  // namespace mdfe
