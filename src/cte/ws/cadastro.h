#pragma once
// The taxpayer registry query of a state, a service no screen calls. It
// belongs to the NF-e layout: its own namespace and envelope.
#include <memory>
#include <string>

#include "cte/ws/webservice.h"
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

}  // namespace cte
