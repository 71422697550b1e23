#pragma once
// The CT-e printer and the DACTE templates: one report form per CT-e, chained
// into one preview or print job, or one form per PDF file or stream.
#include <memory>
#include <string>
#include <vector>

#include "print/dfe_printers.h"
#include "print/report_engine.h"

namespace cte { class TCTe; }
namespace cte::evento { class TEventoCTe; }

namespace print {

// One row of the originating-documents table: two documents side by side.
struct TLinhaDocumentos {
  std::string TIPO_1, CNPJCPF_1, DOCUMENTO_1, TIPO_2, CNPJCPF_2, DOCUMENTO_2;
};

class TVAZaCTeDACTeRL;

// Base form of the DACTE templates.
class TfrmDACTeRL : public TDFeReportForm {
public:
  TfrmDACTeRL(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);

  rpt::TReport& RLCTe() { return Report(); }
  rpt::TPDFFilter& RLPDFFilter1() { return PDFFilter(); }

  void AdicionaInformacaoPDF() override;
  // The documents table, rebuilt empty.
  void ConfigDataSet() { cdsDocumentos.clear(); }
  std::string GetTextoResumoCanhoto() const;

protected:
  const cte::TCTe* fpCTe;
  const TVAZaCTeDACTeRL* fpDACTe;
  std::vector<TLinhaDocumentos> cdsDocumentos;
};

// A4 portrait template.
class TfrmDACTeRLRetrato : public TfrmDACTeRL {
public:
  TfrmDACTeRLRetrato(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);
  ~TfrmDACTeRLRetrato() override;

  // Fills the documents table from the model.
  void Itens();
  const std::vector<TLinhaDocumentos>& Documentos() const { return cdsDocumentos; }

  // A protocol text printed in place of the document's own, by every form of
  // this layout until it is set back to empty.
  static void ProtocoloCTe(const std::string& AProtocolo) { FProtocoloCTe = AProtocolo; }
  // Layout generation of the road band; each print sets it to 200 (103 was the
  // band of the first layouts, no longer printed).
  static int Versao;

private:
  static std::string FProtocoloCTe;
  struct Bands;
  std::unique_ptr<Bands> b_;
  void Montar();
};

// A5 template: a compact DACTE on a landscape A5 sheet, four document rows per page.
class TfrmDACTeRLRetratoA5 : public TfrmDACTeRL {
public:
  TfrmDACTeRLRetratoA5(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);
  void Itens();
  const std::vector<TLinhaDocumentos>& Documentos() const { return cdsDocumentos; }

  // As on A4, a protocol text of this layout's own.
  static void ProtocoloCTe(const std::string& AProtocolo) { FProtocoloCTe = AProtocolo; }

private:
  static std::string FProtocoloCTe;
  void Montar();
  int Linhas = 0;         // document rows on the current page
  int paginaLinhas_ = 0;  // the page Linhas counts
  int usadoPagina1_ = 0;  // height taken on page 1 so far
};

class TVAZaCTeDACTeRL : public TVAZaCTeDACTEClass {
public:
  TVAZaCTeDACTeRL();

  bool PrintDialog = true;

  // The document to print is given; without one nothing is printed, as no
  // document list is linked.
  void ImprimirDACTe(cte::TCTe* ACTe = nullptr) override;
  void ImprimirDACTePDF(cte::TCTe* ACTe = nullptr) override;
  void ImprimirDACTePDF(TMemoryStream* AStream, cte::TCTe* ACTe = nullptr) override;

  using TVAZaCTeDACTEClass::ImprimirEVENTO;
  using TVAZaCTeDACTEClass::ImprimirEVENTOPDF;
  // The events of `AEventoCTe`, each with `ACTe` (or none): one job, or one
  // PDF file, per event; ArquivoPDF lists the files, CR LF between them.
  void ImprimirEVENTO(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe = nullptr);
  void ImprimirEVENTOPDF(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe = nullptr);

  // Several documents as one job, each numbering its own pages.
  void Imprimir(const std::vector<cte::TCTe*>& ACTes);
  void SalvarPDF(cte::TCTe& ACTe, const std::string& AFile);
  void SalvarPDF(cte::TCTe& ACTe, TMemoryStream& AStream);
};

}  // namespace print
