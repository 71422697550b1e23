#pragma once
// TVAZaCTe: the CT-e component. Owns the document list, the event request,
// the voiding request, the service set and the configuration; links one
// DACTE printer; offers the rules the items, services and prints share and
// the document operations the issuing screens call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cte/configuracoes.h"
#include "cte/conhecimento.h"
#include "cte/model/conversions.h"
#include "cte/evento.h"
#include "cte/model/document.h"
#include "dfe/code_tables.h"
#include "dfe/component.h"
#include "dfe/printer_link.h"

namespace cte {

class TConhecimentos;
class TinutCTe;
class TWebServices;

class TVAZaCTe : public dfe::ZEVIrAZa, public TVAZaCTeComponente, public dfe::TDFeImpressoraLink {
public:
  TVAZaCTe();
  ~TVAZaCTe() override;

  TConfiguracoesCTe& Configuracoes() const {
    return static_cast<TConfiguracoesCTe&>(dfe::ZEVIrAZa::Configuracoes());
  }
  TVAZaCTeDACTEClass* DACTE() override { return FDACTE; }
  void SetDACTE(TVAZaCTeDACTEClass* Value);
  TConhecimentos& Conhecimentos() const { return *FConhecimentos; }
  evento::TEventoCTe& EventoCTe() const { return *FEventoCTe; }
  TinutCTe& InutCTe() const { return *FInutCTe; }
  TWebServices& WebServices() const { return *FWebServices; }

  TStatusVAZaCTe Status() const { return FStatus; }
  // Calls OnStatusChange only when the stage changes.
  void SetStatus(TStatusVAZaCTe stNewStatus);

  // ---- rules ----------------------------------------------------------------
  std::string GetNomeModeloDFe() override;
  std::string GetNameSpaceURI() override;
  std::string NomeServicoToNomeSchema(const std::string& NomeServico) override;

  // The service table section of the emission form: a state or "SVC-AN", "SVC-RS", "SVC-SP".
  std::string GetUFFormaEmissao();
  using dfe::ZEVIrAZa::LerServicoDeParams;
  void LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL);
  using dfe::ZEVIrAZa::LerVersaoDeParams;
  // "4.00": two decimals and a point.
  std::string LerVersaoDeParams(TLayOutCTe LayOutServico);
  std::string GetURLConsulta(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, double Versao);
  std::string GetURLQRCode(int CUF, dfe::TpcnTipoAmbiente TipoAmbiente, dfe::TpcnTipoEmissao TipoEmissao,
                           const std::string& AChaveCTe, double Versao) override;

  static bool cStatConfirmado(int AValue) { return cte::cStatConfirmado(AValue); }
  static bool cStatProcessado(int AValue) { return cte::cStatProcessado(AValue); }
  static bool cStatCancelado(int AValue) { return cte::cStatCancelado(AValue); }

  TSchemaCTe IdentificaSchema(const std::string& AXML);
  TSchemaCTe IdentificaSchemaModal(const std::string& AXML) { return cte::IdentificaSchemaModal(AXML); }
  TSchemaCTe IdentificaSchemaEvento(const std::string& AXML);
  std::string GerarNomeArqSchema(TLayOutCTe layOut, double VersaoServico) override;
  std::string GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico) override;
  std::string GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico);
  // The 36-digit key of a DACTE printed on security paper.
  std::string GerarChaveContingencia(const TCTe& FCTe);

  // ---- document operations --------------------------------------------------
  bool Enviar(int64_t ALote, bool Imprimir = true, bool ASincrono = false);
  bool Enviar(const std::string& ALote, bool Imprimir = true, bool ASincrono = false);
  bool Consultar(const std::string& AChave = "", bool AExtrairEventos = false);
  bool Cancelamento(const std::string& AJustificativa, int64_t ALote = 0);
  bool EnviarEvento(int64_t idLote);
  bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Serie,
                  int NumeroInicial, int NumeroFinal);
  bool Distribuicao(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU, const std::string& ANSU,
                    const std::string& AchCTe);
  bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                       const std::string& ANSU, const std::string& AchCTe = "");
  bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
  bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
  bool DistribuicaoDFePorChaveCTe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchCTe);

  void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                   const std::vector<std::string>* sMensagem = nullptr, const std::vector<std::string>* sCC = nullptr,
                   const std::vector<std::string>* Anexos = nullptr, const std::string* StreamCTe = nullptr,
                   const std::string& NomeArq = "", const std::vector<std::string>* sReplyTo = nullptr,
                   const std::vector<std::string>* sBCC = nullptr) override;
  void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                         const std::vector<std::string>* sMensagem = nullptr,
                         const std::vector<std::string>* sCC = nullptr,
                         const std::vector<std::string>* Anexos = nullptr,
                         const std::vector<std::string>* sReplyTo = nullptr);
  // The event XML, generated first when the writer holds none.
  bool GravarStream(std::string& AStream);

  void ImprimirEvento();
  void ImprimirEventoPDF();
  void ImprimirInutilizacao();
  void ImprimirInutilizacaoPDF();

  // ---- what the document items reach the component through ------------------
  dfe::ZEVIrAZa& Componente() override { return *this; }
  TConfiguracoesCTe& ConfiguracoesCTe() override { return Configuracoes(); }

  // ---- the printer's side of the link ---------------------------------------
  TTipoDFe TipoDFe() const override { return TTipoDFe::tdCTe; }
  platform::util::TComponent* GetImpressora() const override;
  void SetImpressora(platform::util::TComponent* printer) override;
  std::optional<dfe::TDadosPathPDF> DadosPathPDF() const override;
  std::string GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                      const std::string& ie, platform::util::TDateTime data,
                      const std::string& modeloDescr) override;

protected:
  std::unique_ptr<dfe::TConfiguracoes> CreateConfiguracoes() override;
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;

private:
  TVAZaCTeDACTEClass& DACTEObrigatorio() const;
  // Fills the event from the loaded document it names (or the first one).
  void PreencherEvento(evento::TInfEvento& AEvento);
  bool EnviarEventoUnico();

  std::unique_ptr<TConhecimentos> FConhecimentos;
  std::unique_ptr<evento::TEventoCTe> FEventoCTe;
  std::unique_ptr<TinutCTe> FInutCTe;
  std::unique_ptr<TWebServices> FWebServices;
  TVAZaCTeDACTEClass* FDACTE = nullptr;
  // The same printer as a component, kept for its removal notice: by then
  // the printer is half destroyed and cannot be asked.
  platform::util::TComponent* FDACTEComponente = nullptr;
  TStatusVAZaCTe FStatus = TStatusVAZaCTe::stCTeIdle;
};

}  // namespace cte
