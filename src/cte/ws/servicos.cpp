/*
 * Builds the component's services and chains them into whole operations. A submission clears both
 * the sending and the polling service, sends, and passes the receipt from one to the other when
 * there is one to follow. A service that reports failure has its message raised through the
 * component, so callers learn of failures by exception and not by a false result.
 */
#include "cte/ws/servicos.h"

#include "cte/conhecimentos.h"
#include "platform/util/text/text.h"
#include "platform/util/brazil/validators.h"

namespace cte {

namespace pu = platform::util;

TWebServices::TWebServices(TVAZaCTe& AOwner) : FVAZaCTe(AOwner) {
  // The services keep references to this list, so the component must have created it, and its
  // event object, before this constructor runs.
  TConhecimentos& docs = AOwner.Conhecimentos();
  FStatusServico = std::make_unique<TCTeStatusServico>(AOwner);
  FEnviar = std::make_unique<TCTeRecepcao>(AOwner, docs);
  FRetorno = std::make_unique<TCTeRetRecepcao>(AOwner, docs);
  FRecibo = std::make_unique<TCTeRecibo>(AOwner, docs);
  FConsulta = std::make_unique<TCTeConsulta>(AOwner, docs);
  FInutilizacao = std::make_unique<TCTeInutilizacao>(AOwner);
  FConsultaCadastro = std::make_unique<TCTeConsultaCadastro>(AOwner);
  FEnvEvento = std::make_unique<TCTeEnvEvento>(AOwner, AOwner.EventoCTe());
  FDistribuicaoDFe = std::make_unique<TDistribuicaoDFe>(AOwner);
  FEnvioWebService = std::make_unique<TCTeEnvioWebService>(AOwner);
}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia(int64_t ALote, bool ASincrono) { return Envia(std::to_string(ALote), ASincrono); }

bool TWebServices::Envia(const std::string& ALote, bool ASincrono) {
  FEnviar->Clear();
  // Has to come before the submission: this Clear wipes protocols of the previous answer from the
  // documents, and later it could wipe one that a synchronous answer has just brought.
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  FEnviar->Sincrono = ASincrono;
  if (!FEnviar->Executar()) FVAZaCTe.GerarException(FEnviar->Msg());
  // Layout 4.00 forces the synchronous form; only a batch received (103)
  // with a receipt still has its answer to fetch.
  if (FEnviar->Sincrono && !(!FEnviar->Recibo().empty() && FEnviar->cStat == 103)) return true;
  // The receipt is handed over only now, as it comes from the authority's answer to the batch.
  FRetorno->SetRecibo(FEnviar->Recibo());
  if (!FRetorno->Executar()) FVAZaCTe.GerarException(FRetorno->Msg());
  return true;
}

bool TWebServices::EnviaOS(int64_t ALote) { return EnviaOS(std::to_string(ALote)); }

// No receipt is followed here, because a CT-e OS is answered at once. The form sent is still
// chosen by the configured model, not by this call.
bool TWebServices::EnviaOS(const std::string& ALote) {
  FEnviar->Clear();
  FRetorno->Clear();
  FEnviar->SetLote(ALote);
  if (!FEnviar->Executar()) FVAZaCTe.GerarException(FEnviar->Msg());
  return true;
}

void TWebServices::Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
  const std::string digitos = pu::OnlyNumber(CNPJ);
  // The validator returns an error text, so an empty one means the number is valid.
  if (!pu::ValidarDocumentoCNPJ(digitos).empty())
    throw EVAZaCTeException("CNPJ: " + digitos + ", inválido.");
  auto& s = *FInutilizacao;
  s.CNPJ = digitos;
  s.Modelo = Modelo;
  s.Serie = Serie;
  s.Ano = Ano;
  s.NumeroInicial = NumeroInicial;
  s.NumeroFinal = NumeroFinal;
  // Can refuse the reason, which stops the call before Executar.
  s.SetJustificativa(AJustificativa);
  if (!s.Executar()) FVAZaCTe.GerarException(s.Msg());
}

}  // namespace cte
