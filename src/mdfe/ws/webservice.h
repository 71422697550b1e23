#pragma once
// The MDF-e services of the tax authority on the SOAP frame: the common base
// (header and body elements, address and version through the component,
// stage reports) and the status service. Every other service builds on it,
// one file each: recepcao.h, recibo.h, consulta.h, evento.h,
// nao_encerrados.h and distribuicao.h (with the generic send).
#include <memory>
#include <string>

#include "dfe/ws/webservice.h"
#include "mdfe/component.h"
#include "mdfe/xml/consultas.h"
#include "mdfe/evento.h"
#include "mdfe/xml/evento_ret.h"
#include "platform/util/types.h"

namespace mdfe {

class TManifesto;
class TManifestos;

class TMDFeWebService : public dfe::TDFeWebService {
public:
  explicit TMDFeWebService(TVAZaMDFe& AOwner);

  TStatusVAZaMDFe Status() const { return FPStatus; }
  TLayOutMDFe Layout() const { return FPLayout; }
  void Clear() override;

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void FinalizarServico() override;
  std::string GerarVersaoDadosSoap() override;

  TVAZaMDFe& Componente() const { return FPMDFe; }
  TConfiguracoesMDFe& ConfiguracoesMDFe() const { return FPMDFe.Configuracoes(); }
  // The content of the answer element, numeric character references resolved.
  std::string ConteudoResposta(const std::string& elemento) const;
  // The reception's address rule: the state and environment of the first
  // loaded manifest (a manifest of another environment is refused), else the
  // configured ones; the address and version of `layout` at `versaoDF`.
  void DefinirURLPeloManifesto(TManifestos& manifestos, TLayOutMDFe layout, TVersaoMDFe versaoDF, int& cUF,
                               dfe::TpcnTipoAmbiente& TpAmb);
  // The layout version of the first loaded manifest, else the configured one.
  TVersaoMDFe VersaoDoManifesto(TManifestos& manifestos) const;
  // dd/mm/yyyy hh:nn:ss; empty for the zero date.
  static std::string DataHoraBr(platform::util::TDateTime d);

  TVAZaMDFe& FPMDFe;
  TStatusVAZaMDFe FPStatus = TStatusVAZaMDFe::stMDFeIdle;
  TLayOutMDFe FPLayout = TLayOutMDFe::LayMDFeStatusServico;
};

class TMDFeStatusServico : public TMDFeWebService {
public:
  using TMDFeWebService::TMDFeWebService;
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
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;
};

// Puts the authority's protocol into the manifest, rebuilds its mdfeProc and
// saves it by the file rules; shared by every service that brings a protocol.
void AnexarProtocoloEGravar(TManifesto& m, const TProcMDFe& prot, const std::string& XMLprot,
                            const std::string& versao);

}  // namespace mdfe
