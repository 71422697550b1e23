#pragma once
// TWebServices: one object of each MDF-e service for the component, and the
// two calls that raise on failure: the submission (reception, then receipt
// polling when there is a receipt) and the query of manifests not closed.
#include <cstdint>
#include <memory>
#include <string>

#include "mdfe/ws/consulta.h"
#include "mdfe/ws/evento.h"
#include "mdfe/ws/nao_encerrados.h"
#include "mdfe/ws/recepcao.h"
#include "mdfe/ws/webservice.h"
#include "mdfe/ws/distribuicao.h"
#include "mdfe/ws/recibo.h"

namespace mdfe {

class TWebServices {
public:
  // The owner has made its manifest list and its event request already.
  explicit TWebServices(TVAZaMDFe& AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TVAZaMDFe& VAZaMDFe() const { return FVAZaMDFe; }
  TMDFeStatusServico& StatusServico() { return *FStatusServico; }
  TMDFeRecepcao& Enviar() { return *FEnviar; }
  TMDFeRetRecepcao& Retorno() { return *FRetorno; }
  TMDFeRecibo& Recibo() { return *FRecibo; }
  TMDFeConsulta& Consulta() { return *FConsulta; }
  TMDFeEnvEvento& EnvEvento() { return *FEnvEvento; }
  TMDFeConsultaMDFeNaoEnc& ConsMDFeNaoEnc() { return *FConsMDFeNaoEnc; }
  TDistribuicaoDFe& DistribuicaoDFe() { return *FDistribuicaoDFe; }
  TMDFeEnvioWebService& EnvioWebService() { return *FEnvioWebService; }

  bool Envia(int64_t ALote, bool ASincrono = false);
  bool Envia(const std::string& ALote, bool ASincrono = false);
  bool ConsultaMDFeNaoEnc(const std::string& ACNPJCPF);

private:
  void PassarResultadoDoEnvio();

  TVAZaMDFe& FVAZaMDFe;
  std::unique_ptr<TMDFeStatusServico> FStatusServico;
  std::unique_ptr<TMDFeRecepcao> FEnviar;
  std::unique_ptr<TMDFeRetRecepcao> FRetorno;
  std::unique_ptr<TMDFeRecibo> FRecibo;
  std::unique_ptr<TMDFeConsulta> FConsulta;
  std::unique_ptr<TMDFeEnvEvento> FEnvEvento;
  std::unique_ptr<TMDFeConsultaMDFeNaoEnc> FConsMDFeNaoEnc;
  std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
  std::unique_ptr<TMDFeEnvioWebService> FEnvioWebService;
};

}  // namespace mdfe
