#pragma once
// The CT-e services of the tax authority on the SOAP frame: the common base
// (header and body elements, address and version through the component,
// stage reports, answer extraction), the status service, and the one routine
// that puts an authority's protocol into a document and saves it.
#include <string>

#include "cte/component.h"
#include "cte/conhecimento.h"
#include "cte/model/conversions.h"
#include "cte/model/protocol.h"
#include "dfe/ws/webservice.h"
#include "platform/util/types.h"

namespace cte {

class TCTeWebService : public dfe::TDFeWebService {
public:
  explicit TCTeWebService(TVAZaCTe& AOwner);

  TStatusVAZaCTe Status() const { return FPStatus; }
  TLayOutCTe Layout() const { return FPLayout; }
  void Clear() override;

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void FinalizarServico() override;
  std::string GerarVersaoDadosSoap() override;

  TVAZaCTe& Componente() const { return FPCTe; }
  TConfiguracoesCTe& ConfiguracoesCTe() const { return FPConfiguracoesCTe; }
  bool Layout400() const { return FPConfiguracoesCTe.Geral().VersaoDF() == TVersaoCTe::ve400; }
  // At layout 4.00 the envelope carries no SOAP header.
  void AplicarRegraCabecalho();
  // The content of the first answer element of that name (any prefix),
  // without its own tags, character references resolved.
  std::string ConteudoResposta(const std::string& elemento) const;

  TVAZaCTe& FPCTe;
  TStatusVAZaCTe FPStatus = TStatusVAZaCTe::stCTeIdle;
  TLayOutCTe FPLayout = TLayOutCTe::LayCTeStatusServico;
  TConfiguracoesCTe& FPConfiguracoesCTe;
};

class TCTeStatusServico : public TCTeWebService {
public:
  using TCTeWebService::TCTeWebService;
  void Clear() override;

  std::string versao;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  platform::util::TDateTime dhRecbto;
  int TMed = 0;
  platform::util::TDateTime dhRetorno;
  std::string xObs;

protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;
};

// Copies the protocol fields (tpAmb, verAplic, chCTe, dhRecbto, nProt,
// digVal, cStat, xMotivo) into the document's procCTe.
void CopiarProtocolo(Conhecimento& ACTe, const TProcCTe& AProt);

// Puts the authority's protocol into the document, rebuilds its processed
// form (cteProc, cteOSProc, GTVeProc) from the signed XML and the protocol
// element, and saves it by the file rules. Every service that brings a
// protocol goes through here. A protocol that does not seal this document
// leaves its XML as it was.
void AnexarProtocoloEGravar(TVAZaCTe& AComp, Conhecimento& ACTe, const TProcCTe& AProt,
                            const std::string& AXMLprot, const std::string& AVersao);

// The service table section of a submission or query: the contingency
// service of the emission form, else the state of the code given.
std::string UFServicoCTe(const TConfiguracoesCTe& AConf, int cUF);

// Date-times of the log texts: "DD/MM/YYYY hh:nn:ss", empty when zero.
std::string DataHoraLogCTe(platform::util::TDateTime d);

}  // namespace cte
