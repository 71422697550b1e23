#pragma once
// The national distribution of MDF-e documents and events to an interested
// party, which files what it receives, and the generic send of a request
// given by the caller to a given address and action.
#include <memory>
#include <string>
#include <vector>

#include "dfe/ws/distribuicao.h"
#include "mdfe/ws/webservice.h"

namespace mdfe {

class TDistribuicaoDFe : public TMDFeWebService {
public:
  using TMDFeWebService::TMDFeWebService;
  void Clear() override;

  std::string CNPJCPF;
  std::string ultNSU;
  std::string NSU;
  std::string chMDFe;
  const std::string& NomeArq() const { return FNomeArq; }
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }
  dfe::TRetDistDFeInt& retDistDFeInt() { return *FretDistDFeInt; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::string FNomeArq;
  std::vector<std::string> FListaArqs;
  std::unique_ptr<dfe::TRetDistDFeInt> FretDistDFeInt;
};

class TMDFeEnvioWebService : public TMDFeWebService {
public:
  explicit TMDFeEnvioWebService(TVAZaMDFe& AOwner);
  void Clear() override;

  std::string XMLEnvio;
  std::string URLEnvio;
  std::string SoapActionEnvio;
  const std::string& Versao() const { return FVersao; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  std::string GerarVersaoDadosSoap() override;
  bool TratarResposta() override;
  std::string GerarMsgErro(const std::exception& E) override;

private:
  std::string FVersao;
};

}  // namespace mdfe
