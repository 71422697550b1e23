#pragma once
// The situation query of one MDF-e by its key, which also repairs the loaded
// copy of the manifest with the protocol and events the authority holds.
#include <cstdint>
#include <memory>
#include <string>

#include "mdfe/ws/webservice.h"

namespace mdfe {

class TMDFeConsulta : public TMDFeWebService {
public:
  TMDFeConsulta(TVAZaMDFe& AOwner, TManifestos& AManifestos);
  void Clear() override;

  const std::string& MDFeChave() const { return FMDFeChave; }
  void SetMDFeChave(const std::string& AValue);
  bool ExtrairEventos = false;

  std::string Protocolo;
  platform::util::TDateTime DhRecbto;
  std::string XMotivo;
  std::string versao;
  dfe::TpcnTipoAmbiente TpAmb{};
  std::string verAplic;
  int cStat = 0;
  int cUF = 0;
  std::string RetMDFeDFe;
  TProcMDFe& protMDFe() { return *FprotMDFe; }
  TRetEventoMDFeCollection& procEventoMDFe() { return *FprocEventoMDFe; }
  TProcInfraSA& procInfraSA() { return *FprocInfraSA; }

protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;
  std::string GerarUFSoap() override;

private:
  void SalvarEventos(const std::string& eventos);

  TManifestos& FManifestos;
  std::string FMDFeChave;
  std::unique_ptr<TProcMDFe> FprotMDFe;
  std::unique_ptr<TRetEventoMDFeCollection> FprocEventoMDFe;
  std::unique_ptr<TProcInfraSA> FprocInfraSA;
};

}  // namespace mdfe
