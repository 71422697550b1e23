#pragma once
// The services no screen calls: the taxpayer registry query of a state, the
// national distribution of the documents and events addressed to a CNPJ or
// CPF (filed as they arrive), and the generic send of a ready-made message.
#include <memory>
#include <string>
#include <vector>

#include "cte/ws/webservice.h"
#include "dfe/ws/distribuicao.h"
#include "dfe/ws/servicos_comuns.h"
#include "platform/util/types.h"

namespace cte {

class TCTeConsultaCadastro : public TCTeWebService {
public:
  explicit TCTeConsultaCadastro(TVAZaCTe& AOwner);
  void Clear() override;

  std::string versao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  platform::util::TDateTime DhCons;
  int cUF = 0;

  std::string UF;
  const std::string& IE() const { return FIE; }
  const std::string& CNPJ() const { return FCNPJ; }
  const std::string& CPF() const { return FCPF; }
  // The registry is asked by one number: setting one empties the other two.
  void SetIE(const std::string& AValue);
  void SetCNPJ(const std::string& AValue);
  void SetCPF(const std::string& AValue);

  dfe::TRetConsCad& RetConsCad() { return *FRetConsCad; }

protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void DefinirEnvelopeSoap() override;
  bool TratarResposta() override;
  void FinalizarServico() override;
  std::string GerarMsgLog() override;
  std::string GerarUFSoap() override;

private:
  std::string FIE, FCNPJ, FCPF;
  std::string FOldBodyElement;
  std::unique_ptr<dfe::TRetConsCad> FRetConsCad;
};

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
