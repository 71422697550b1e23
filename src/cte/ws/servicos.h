/*
 * Gives callers one object through which every service of the component is reached. The services
 * live as long as this object and keep their last answer, so after an operation its details can be
 * read from the service concerned. Since the combined operations use these same objects, starting
 * a new submission discards the answers of the one before.
 */
#pragma once
// TWebServices: the CT-e component's set of SOAP services, one object per
// service, and the combined operations the component calls: submission with
// receipt polling, CT-e OS submission and number voiding.
#include <cstdint>
#include <memory>
#include <string>

#include "cte/ws/webservice.h"
#include "cte/ws/consulta.h"
#include "cte/ws/cadastro.h"
#include "cte/ws/distribuicao.h"
#include "cte/ws/evento.h"
#include "cte/ws/inutilizacao.h"
#include "cte/ws/recepcao.h"

namespace cte {

// Tied to one component, which it refers to but does not own.
class TWebServices {
public:
  explicit TWebServices(TVAZaCTe& AOwner);
  ~TWebServices();
  // Copying is ruled out because each service belongs to exactly one set and is bound to its
  // component.
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TVAZaCTe& VAZaCTe() const { return FVAZaCTe; }
  // These accessors give changeable references even from a const object; they are valid only while
  // this object exists.
  TCTeStatusServico& StatusServico() const { return *FStatusServico; }
  TCTeRecepcao& Enviar() const { return *FEnviar; }
  TCTeRetRecepcao& Retorno() const { return *FRetorno; }
  TCTeRecibo& Recibo() const { return *FRecibo; }
  TCTeConsulta& Consulta() const { return *FConsulta; }
  TCTeInutilizacao& Inutilizacao() const { return *FInutilizacao; }
  TCTeConsultaCadastro& ConsultaCadastro() const { return *FConsultaCadastro; }
  TCTeEnvEvento& EnvEvento() const { return *FEnvEvento; }
  TDistribuicaoDFe& DistribuicaoDFe() const { return *FDistribuicaoDFe; }
  TCTeEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }

  // The numeric form just turns the batch number into text. Failure is raised as an exception, so
  // a normal return is true.
  bool Envia(int64_t ALote, bool ASincrono = false);
  bool Envia(const std::string& ALote, bool ASincrono = false);
  bool EnviaOS(int64_t ALote);
  bool EnviaOS(const std::string& ALote);
  // Takes the CNPJ with or without punctuation and throws if it is not valid.
  void Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                 int NumeroInicial, int NumeroFinal);

private:
  // Must outlive this object, as the services are built on it too.
  TVAZaCTe& FVAZaCTe;
  std::unique_ptr<TCTeStatusServico> FStatusServico;
  std::unique_ptr<TCTeRecepcao> FEnviar;
  std::unique_ptr<TCTeRetRecepcao> FRetorno;
  std::unique_ptr<TCTeRecibo> FRecibo;
  std::unique_ptr<TCTeConsulta> FConsulta;
  std::unique_ptr<TCTeInutilizacao> FInutilizacao;
  std::unique_ptr<TCTeConsultaCadastro> FConsultaCadastro;
  std::unique_ptr<TCTeEnvEvento> FEnvEvento;
  std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
  std::unique_ptr<TCTeEnvioWebService> FEnvioWebService;
};

}  // namespace cte
