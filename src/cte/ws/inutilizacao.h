#pragma once
// The voiding service of a range of CT-e numbers. The authority discontinued
// it with layout 4.00: at that layout every call is refused before anything
// is built or sent.
#include <string>

#include "cte/ws/webservice.h"
#include "platform/util/types.h"

namespace cte {

class TCTeInutilizacao : public TCTeWebService {
public:
  explicit TCTeInutilizacao(TVAZaCTe& AOwner);
  void Clear() override;

  std::string ID;
  std::string Protocolo;
  int Modelo = 0;
  int Serie = 0;
  int Ano = 0;
  int NumeroInicial = 0;
  int NumeroFinal = 0;
  std::string CNPJ;
  const std::string& Justificativa() const { return FJustificativa; }
  // Trimmed; an empty or short reason is refused.
  void SetJustificativa(const std::string& AValue);

  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  int cUF = 0;
  platform::util::TDateTime dhRecbto;
  std::string XML_procInutCTe;
  std::string NomeArquivo;

  // The voiding folder, by CNPJ when the folders are separated so, for today.
  std::string GerarPathPorCNPJ();

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

private:
  std::string FJustificativa;
};

}  // namespace cte
