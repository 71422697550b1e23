#pragma once
// TVAZaMDFe: the MDF-e document component. Owns the manifest list, the event
// request, the service set and the configuration; offers submission, queries,
// cancellation, events and distribution, and the rules the manifests and the
// services share: service addresses and versions, QR-code address, status
// sets and schema names.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dfe/component.h"
#include "dfe/exceptions.h"
#include "dfe/printer_link.h"
#include "mdfe/configuracoes.h"
#include "mdfe/model/conversions.h"
#include "mdfe/damdfe_interface.h"
#include "mdfe/evento.h"
#include "mdfe/model/document.h"

namespace mdfe {

class EVAZaMDFeException : public dfe::EVAZaDFeException {
public:
  using dfe::EVAZaDFeException::EVAZaDFeException;
};

class TManifestos;
class TWebServices;

class TVAZaMDFe : public dfe::ZEVIrAZa, public dfe::TDFeImpressoraLink {
public:
  TVAZaMDFe();
  ~TVAZaMDFe() override;

  TConfiguracoesMDFe& Configuracoes() const {
    return static_cast<TConfiguracoesMDFe&>(dfe::ZEVIrAZa::Configuracoes());
  }
  TManifestos& Manifestos() const { return *FManifestos; }
  TEventoMDFe& EventoMDFe() const { return *FEventoMDFe; }
  TWebServices& WebServices() const { return *FWebServices; }

  // The linked printer, or none; setting it links the printer back.
  TVAZaMDFeDAMDFeClass* DAMDFE() const { return FDAMDFE; }
  void SetDAMDFE(TVAZaMDFeDAMDFeClass* Value);
  // The printer, or "Componente DAMDFE não associado.".
  TVAZaMDFeDAMDFeClass& DAMDFEObrigatorio() const;

  TStatusVAZaMDFe Status() const { return FStatus; }
  void SetStatus(TStatusVAZaMDFe stNewStatus);

  // Document operations: errors are raised (most through GerarException).
  bool Enviar(int64_t ALote, bool Imprimir, bool ASincrono);
  bool Enviar(const std::string& ALote, bool Imprimir, bool ASincrono);
  bool Consultar(const std::string& AChave = "", bool AExtrairEventos = false);
  bool ConsultarMDFeNaoEnc(const std::string& ACNPJCPF);
  bool Cancelamento(const std::string& AJustificativa, int64_t ALote = 0);
  bool EnviarEvento(int64_t idLote);
  bool Distribuicao(const std::string& ACNPJCPF, const std::string& AultNSU, const std::string& ANSU,
                    const std::string& AchMDFe);
  bool DistribuicaoDFePorUltNSU(const std::string& ACNPJCPF, const std::string& AultNSU);
  bool DistribuicaoDFePorNSU(const std::string& ACNPJCPF, const std::string& ANSU);
  bool DistribuicaoDFePorChaveMDFe(const std::string& ACNPJCPF, const std::string& AchMDFe);

  void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                   const std::vector<std::string>* sMensagem = nullptr, const std::vector<std::string>* sCC = nullptr,
                   const std::vector<std::string>* Anexos = nullptr, const std::string* StreamMDFe = nullptr,
                   const std::string& NomeArq = "", const std::vector<std::string>* sReplyTo = nullptr,
                   const std::vector<std::string>* sBCC = nullptr) override;
  // The event request's XML (generated when there is none) as Windows-1252 bytes.
  bool GravarStream(std::string& AStream);
  // The event's XML and its PDF print by e-mail.
  void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                         const std::vector<std::string>* sMensagem = nullptr,
                         const std::vector<std::string>* sCC = nullptr,
                         const std::vector<std::string>* Anexos = nullptr,
                         const std::vector<std::string>* sReplyTo = nullptr);
  void ImprimirEvento();
  void ImprimirEventoPDF();

  // What the printers of the print library ask of the component they are linked to.
  TTipoDFe TipoDFe() const override { return TTipoDFe::tdMDFe; }
  platform::util::TComponent* GetImpressora() const override;
  void SetImpressora(platform::util::TComponent* printer) override;
  std::optional<dfe::TDadosPathPDF> DadosPathPDF() const override;
  std::string GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                      const std::string& ie, platform::util::TDateTime data, const std::string& modeloDescr) override;

  std::string GetNomeModeloDFe() override { return "MDFe"; }
  std::string GetNameSpaceURI() override { return kNameSpaceMDFe; }
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) override;

  void LerServicoDeParams(TLayOutMDFe LayOutServico, double& Versao, std::string& URL);
  std::string LerVersaoDeParams(TLayOutMDFe LayOutServico);
  std::string GetURLConsulta(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, double Versao);
  std::string GetURLQRCode(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, dfe::TpcnTipoEmissao TipoEmissao,
                           const std::string& AChaveMDFe, double Versao);

  static bool cStatConfirmado(int AValue) { return AValue == 100 || AValue == 150; }
  static bool cStatProcessado(int AValue) {
    return AValue == 100 || AValue == 110 || AValue == 150 || AValue == 301 || AValue == 302;
  }
  static bool cStatCancelado(int AValue) { return AValue == 101 || AValue == 151 || AValue == 155; }

  TSchemaMDFe IdentificaSchema(const std::string& AXML);
  TSchemaMDFe IdentificaSchemaModal(const std::string& AXML);
  TSchemaMDFe IdentificaSchemaEvento(const std::string& AXML);
  std::string GerarNomeArqSchema(TLayOutMDFe layOut, double VersaoServico);
  std::string GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico);
  std::string GerarNomeArqSchemaEvento(TSchemaMDFe ASchemaEventoMDFe, double VersaoServico);
  std::string GerarChaveContingencia(const TMDFe& FMDFe);

protected:
  std::unique_ptr<dfe::TConfiguracoes> CreateConfiguracoes() override;
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;

private:
  std::unique_ptr<TManifestos> FManifestos;
  std::unique_ptr<TEventoMDFe> FEventoMDFe;
  std::unique_ptr<TWebServices> FWebServices;
  TVAZaMDFeDAMDFeClass* FDAMDFE = nullptr;
  // The same printer as a component, taken when linked: a printer being
  // destroyed can no longer be converted.
  platform::util::TComponent* FDAMDFEComponente = nullptr;
  TStatusVAZaMDFe FStatus = TStatusVAZaMDFe::stMDFeIdle;
};

// The schema of an event's own detail group.
TSchemaMDFe SchemaDoEventoMDFe(dfe::TpcnTpEvento tpEvento);

}  // namespace mdfe
