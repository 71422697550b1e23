/*
 * Declares the query whose input is CNPJCPF and whose other public fields are overwritten by the
 * answer.
 */
#pragma once
// The query of the manifests of a CNPJ or CPF not yet closed.
#include <cstdint>
#include <memory>
#include <string>

#include "mdfe/ws/webservice.h"

namespace mdfe {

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
  // Valid after Clear has run, because the pointer is null until then; a later Clear destroys the
  // list, so do not keep the reference across it.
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
