#pragma once
// Services no screen calls: the national distribution of the documents and
// events addressed to a CNPJ or CPF (filed as they arrive), and the generic
// send of a ready-made message. The registry query is in cadastro.h.
#include <memory>
#include <string>
#include <vector>

#include "cte/ws/webservice.h"
#include "dfe/ws/distribuicao.h"
#include "platform/util/types.h"

namespace cte {

class TDistribuicaoDFe : public TCTeWebService {
public:
  explicit TDistribuicaoDFe(TVAZaCTe& AOwner);
  void Clear() override;

  int cUFAutor = 0;
  std::string CNPJCPF;
  std::string ultNSU;
  std::string NSU;
  std::string chCTe;

  const std::string& NomeArq() const { return FNomeArq; }
  const std::vector<std::string>& ListaArqs() const { return FListaArqs; }
  dfe::TRetDistDFeInt& retDistDFeInt() { return *FretDistDFeInt; }

  // The download folder of one returned item.
  std::string GerarPathDistribuicao(const dfe::TdocZipCollectionItem& AItem);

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

class TCTeEnvioWebService : public TCTeWebService {
public:
  explicit TCTeEnvioWebService(TVAZaCTe& AOwner);
  void Clear() override;
  bool Executar() override;

  std::string XMLEnvio;
  std::string URLEnvio;
  std::string SoapActionEnvio;
  const std::string& Versao() const { return FVersao; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgErro(const std::exception& E) override;
  std::string GerarVersaoDadosSoap() override;

private:
  std::string FVersao;
};

}  // namespace cte
