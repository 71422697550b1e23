#pragma once
// The situation query of one CT-e, CT-e OS or GTV-e by its key: the request
// consSitCTe and the service, which also repairs the loaded copy of the
// document with the protocol the authority holds for it.
#include <memory>
#include <string>

#include "cte/xml/evento_ret.h"
#include "cte/model/protocol.h"
#include "cte/xml/retornos.h"
#include "cte/ws/webservice.h"
#include "dfe/xml/writer.h"
#include "platform/util/types.h"

namespace cte {

class TConhecimentos;

class TConsSitCTe {
public:
  dfe::TGerador Gerador;
  dfe::TpcnTipoAmbiente tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  std::string chCTe;
  std::string Versao;

  // True when no alert was raised; the request is written either way.
  bool GerarXML();
};

// One event listed in a situation answer, read.
struct TProcEventoCTeItem {
  evento::TRetEventoCTe RetEventoCTe;
};
using TProcEventoCTeCollection = platform::util::TObjectList<TProcEventoCTeItem>;

class TCTeConsulta : public TCTeWebService {
public:
  TCTeConsulta(TVAZaCTe& AOwner, TConhecimentos& AConhecimentos);
  void Clear() override;

  const std::string& CTeChave() const { return FCTeChave; }
  // Stored as its 44 digits; a key that fails the check raises.
  void SetCTeChave(const std::string& AValue);
  bool ExtrairEventos = false;

  std::string Protocolo;  // cancellation event, else cancellation group, else authorisation
  platform::util::TDateTime DhRecbto;
  std::string XMotivo;
  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  int cUF = 0;
  std::string RetCTeDFe;
  TProcCTe& protCTe() { return *FprotCTe; }
  TRetCancCTe& retCancCTe() { return *FretCancCTe; }
  TProcEventoCTeCollection& procEventoCTe() { return *FprocEventoCTe; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarUFSoap() override;

private:
  void SalvarEventos();

  TConhecimentos& FConhecimentos;
  std::string FCTeChave;
  std::unique_ptr<TProcCTe> FprotCTe;
  std::unique_ptr<TRetCancCTe> FretCancCTe;
  std::unique_ptr<TProcEventoCTeCollection> FprocEventoCTe;
};

}  // namespace cte
