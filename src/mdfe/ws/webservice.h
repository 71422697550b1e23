#pragma once
// The MDF-e services of the tax authority on the SOAP frame: the common base
// (header and body elements, address and version through the component,
// stage reports), the status service, the synchronous reception, the event
// service, the situation query and the query of manifests not closed. The
// receipt services, the distribution and the generic send build on it in
// recibo.h and distribuicao.h.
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

class TMDFeRecepcao : public TMDFeWebService {
public:
  TMDFeRecepcao(TVAZaMDFe& AOwner, TManifestos& AManifestos);
  void Clear() override;

  std::string Lote() const;
  void SetLote(const std::string& v) { FLote = v; }
  bool Sincrono = true;
  std::string Recibo() const;

  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  int cUF = 0;
  std::string xMotivo;
  platform::util::TDateTime dhRecbto;
  int TMed = 0;
  std::string Protocolo;
  std::string MsgUnZip;

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  TManifestos& FManifestos;
  TVersaoMDFe FVersaoDF = TVersaoMDFe::ve300;
  std::string FLote;
  std::string FRecibo;
  std::unique_ptr<TRetConsSitMDFe> FRetorno;
};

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

class TMDFeConsulta : public TMDFeWebService {
public:
  TMDFeConsulta(TVAZaMDFe& AOwner, TManifestos& AManifestos);
  void Clear() override;

  const std::string& MDFeChave() const { return FMDFeChave; }
  void SetMDFeChave(const std::string& AValue);
  bool ExtrairEventos = false;

  std::string Protocolo;
  platform::util::TDateTime DhRecbto;
  std::string XMotivo;
  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  int cUF = 0;
  std::string RetMDFeDFe;
  TProcMDFe& protMDFe() { return *FprotMDFe; }
  TRetEventoMDFeCollection& procEventoMDFe() { return *FprocEventoMDFe; }
  TProcInfraSA& procInfraSA() { return *FprocInfraSA; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarUFSoap() override;

private:
  void SalvarEventos(const std::string& eventos);

  TManifestos& FManifestos;
  std::string FMDFeChave;
  std::unique_ptr<TProcMDFe> FprotMDFe;
  std::unique_ptr<TRetEventoMDFeCollection> FprocEventoMDFe;
  std::unique_ptr<TProcInfraSA> FprocInfraSA;
};

class TMDFeConsultaMDFeNaoEnc : public TMDFeWebService {
public:
  using TMDFeWebService::TMDFeWebService;
  void Clear() override;

  std::string CNPJCPF;
  std::string versao;
  dfe::TpcnTipoAmbiente tpAmb{};
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  TRetInfMDFeCollection& InfMDFe() { return *FInfMDFe; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::unique_ptr<TRetInfMDFeCollection> FInfMDFe;
  std::unique_ptr<TRetConsMDFeNaoEnc> FRetorno;
};

}  // namespace mdfe
