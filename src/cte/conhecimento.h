#pragma once
// Conhecimento: one CT-e, CT-e OS or GTV-e held by the CT-e component, with
// its model, writer and reader and the XML texts of its steps: generated,
// signed, validated, saved, read back, printed and e-mailed.
#include "dfe/xml/recusas_schema.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cte/configuracoes.h"
#include "cte/model/conversions.h"
#include "cte/model/document.h"
#include "cte/xml/reader.h"
#include "cte/xml/writer.h"
#include "dfe/code_tables.h"
#include "dfe/component.h"
#include "dfe/exceptions.h"
#include "platform/util/component_links.h"

namespace cte {

// The CT-e library's exception.
class EVAZaCTeException : public dfe::EVAZaDFeException {
public:
  using dfe::EVAZaDFeException::EVAZaDFeException;
};

// What the CT-e library needs of the linked CT-e printer. The printers of the
// print library implement it, as that library sits above this one.
class TVAZaCTeDACTEClass {
public:
  virtual ~TVAZaCTeDACTEClass() = default;
  virtual dfe::TpcnTipoImpressao GetTipoDACTE() const = 0;
  // Folder of the PDF files, with a trailing delimiter.
  virtual std::string GetPathPDF() const = 0;
  // The file the last PDF export wrote.
  virtual std::string GetArquivoPDF() const = 0;
  // The printer's side of the two-way link with the component.
  virtual platform::util::TComponent* VAZaCTE() const { return nullptr; }
  virtual void SetVAZaCTE(platform::util::TComponent* /*Value*/) {}
  // nullptr: every loaded document of the linked component.
  virtual void ImprimirDACTe(TCTe* ACTe) = 0;
  virtual void ImprimirDACTePDF(TCTe* ACTe) = 0;
  // Empties AStream and writes the PDF into it.
  virtual void ImprimirDACTePDF(std::string& AStream, TCTe* ACTe) = 0;
  // nullptr: the linked component's event or voiding request.
  virtual void ImprimirEVENTO(TCTe* ACTe) = 0;
  virtual void ImprimirEVENTOPDF(TCTe* ACTe) = 0;
  virtual void ImprimirINUTILIZACAO(TCTe* ACTe) = 0;
  virtual void ImprimirINUTILIZACAOPDF(TCTe* ACTe) = 0;
};

// What the item needs of its CT-e component: the component itself (saving,
// facade, mail, configuration) and the CT-e rules it answers.
class TVAZaCTeComponente {
public:
  virtual ~TVAZaCTeComponente() = default;
  virtual dfe::ZEVIrAZa& Componente() = 0;
  virtual TConfiguracoesCTe& ConfiguracoesCTe() = 0;
  virtual TVAZaCTeDACTEClass* DACTE() = 0;
  virtual std::string GetURLQRCode(int CUF, dfe::TpcnTipoAmbiente TpAmb, dfe::TpcnTipoEmissao TpEmis,
                                   const std::string& AChaveCTe, double Versao) = 0;
  virtual std::string GerarNomeArqSchema(TLayOutCTe ALayOut, double VersaoServico) = 0;
  virtual std::string GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico) = 0;
};

// Status sets of the protocol. Late authorisation (150) is an authorisation.
bool cStatConfirmado(int AValue);
bool cStatProcessado(int AValue);
bool cStatCancelado(int AValue);

// The modal schema of the first modal group inside infModal; schErro for none.
TSchemaCTe IdentificaSchemaModal(const std::string& AXML);

class Conhecimento {
public:
  explicit Conhecimento(TVAZaCTeComponente& AComponente);
  Conhecimento(const Conhecimento&) = delete;
  Conhecimento& operator=(const Conhecimento&) = delete;

  TCTe& CTe() { return *FCTe; }
  TCTeW& CTeW() { return *FCTeW; }
  TCTeR& CTeR() { return *FCTeR; }
  TConfiguracoesCTe& Configuracoes() { return FComponente.ConfiguracoesCTe(); }

  std::string NomeArq;
  std::string NomeArqPDF;

  const std::string& XMLOriginal() const { return FXMLOriginal; }
  // Stored in the UTF-8 declared form; XMLAssinado follows it when signed.
  void SetXMLOriginal(const std::string& AValue);
  const std::string& XMLAssinado() const { return FXMLAssinado; }
  const std::string& XML() const { return FXMLOriginal; }
  // Writing the XML reads it into the model, as LerXML does.
  void SetXML(const std::string& AValue) { LerXML(AValue); }

  bool Confirmado() const { return cStatConfirmado(FCTe->procCTe.cStat); }
  bool Processado() const { return cStatProcessado(FCTe->procCTe.cStat); }
  bool Cancelado() const { return cStatCancelado(FCTe->procCTe.cStat); }
  int cStat() const { return FCTe->procCTe.cStat; }
  const std::string& Msg() const { return FCTe->procCTe.xMotivo; }
  std::string NumID() const;

  const std::string& Alertas() const { return FAlertas; }
  const std::string& ErroValidacao() const { return FErroValidacao; }
  const std::string& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
  // What the schema refused at the last Validar, each by the field's description.
  const std::vector<dfe::TRecusaSchema>& RecusasSchema() const { return FRecusasSchema; }
  const std::string& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }

  std::string GerarXML();
  void Assinar();
  void Validar();
  bool VerificarAssinatura();
  bool ValidarRegrasdeNegocios();
  bool LerXML(const std::string& AXML);
  bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");
  // The XML as UTF-8 bytes, the encoding its declaration names.
  bool GravarStream(std::string& AStream);
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem,
                   bool EnviaPDF, const std::vector<std::string>* sCC = nullptr,
                   const std::vector<std::string>* Anexos = nullptr,
                   const std::vector<std::string>* sReplyTo = nullptr);
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = "", std::string PathArquivo = "");
  void Imprimir();
  // The model as INI text; the key must have been generated or read before.
  std::string GerarCTeIni();
  // Fills the model from an INI text or INI file and generates the XML.
  bool LerArqIni(const std::string& AIniString);
  void ImprimirPDF();
  void ImprimirPDF(std::string& AStream);

private:
  bool ValidarConcatChave();
  std::string CalcularPathArquivo();
  std::string NomeElemento(TLayOutCTe* ALayOut = nullptr) const;
  TVAZaCTeDACTEClass& DACTEObrigatorio();

  TVAZaCTeComponente& FComponente;
  std::unique_ptr<TCTe> FCTe;
  std::unique_ptr<TCTeW> FCTeW;
  std::unique_ptr<TCTeR> FCTeR;
  std::string FXMLOriginal;
  std::string FXMLAssinado;
  std::string FAlertas;
  std::string FErroValidacao;
  std::string FErroValidacaoCompleto;
  std::vector<dfe::TRecusaSchema> FRecusasSchema;
  std::string FErroRegrasdeNegocios;
};

}  // namespace cte
