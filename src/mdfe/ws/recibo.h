#pragma once
// The batch road of the MDF-e: polling a reception receipt until the batch
// is processed (updating the loaded manifests from its protocols), and the
// single receipt query that only reports.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dfe/ws/servicos_comuns.h"
#include "mdfe/ws/webservice.h"

namespace mdfe {

class TMDFeRetRecepcao : public TMDFeWebService {
public:
  TMDFeRetRecepcao(TVAZaMDFe& AOwner, TManifestos& AManifestos);
  void Clear() override;
  // Waits, asks, and asks again while the batch is in processing.
  bool Executar() override;

  std::string Recibo() const;
  void SetRecibo(const std::string& v) { FRecibo = v; }
  std::string Protocolo;
  std::string ChaveMDFe;
  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  int cUF = 0;
  std::string xMotivo;
  int cMsg = 0;
  std::string xMsg;
  dfe::TRetConsReciDFe& MDFeRetorno() { return *FMDFeRetorno; }
  // The service set hands a synchronous reception's message over.
  void SetMsg(const std::string& v) { FPMsg = v; }

  // The wait between receipt queries, in milliseconds; blocks the caller's
  // thread. Tests put their own in.
  std::function<void(uint32_t)> Dormir;

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  void FinalizarServico() override {}
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  bool TratarRespostaFinal();

  TManifestos& FManifestos;
  TVersaoMDFe FVersaoDF = TVersaoMDFe::ve300;
  std::string FRecibo;
  std::unique_ptr<dfe::TRetConsReciDFe> FMDFeRetorno;
};

class TMDFeRecibo : public TMDFeWebService {
public:
  TMDFeRecibo(TVAZaMDFe& AOwner, TManifestos& AManifestos);
  void Clear() override;

  std::string Recibo;
  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  std::string xMsg;
  int cMsg = 0;
  dfe::TRetConsReciDFe& MDFeRetorno() { return *FMDFeRetorno; }

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;

private:
  TManifestos& FManifestos;
  TVersaoMDFe FVersaoDF = TVersaoMDFe::ve300;
  std::unique_ptr<dfe::TRetConsReciDFe> FMDFeRetorno;
};

}  // namespace mdfe
