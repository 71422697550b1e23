#pragma once
// The CT-e printer and the DACTE templates: one report form per CT-e, chained
// into one preview or print job, or one form per PDF file or stream.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/dfe_printers.h"
#include "print/report_engine.h"

namespace cte { class TCTe; }
namespace cte::evento { class TEventoCTe; struct TInfEventoCollectionItem; }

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

private:
  struct Bands;
  std::unique_ptr<Bands> b_;
  void Montar();
};

// A5 template: a compact DACTE on a landscape A5 sheet, four document rows per page.
class TfrmDACTeRLRetratoA5 : public TfrmDACTeRL {
public:
  TfrmDACTeRLRetratoA5(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);
  void Itens();

private:
  void Montar();
  int Linhas = 0;
};

class TVAZaCTeDACTeRL : public TVAZaCTeDACTEClass {
public:
  TVAZaCTeDACTeRL();

  bool PrintDialog = true;

  // The document given, or every document loaded in the linked component.
  void ImprimirDACTe(cte::TCTe* ACTe = nullptr) override;
  void ImprimirDACTePDF(cte::TCTe* ACTe = nullptr) override;
  void ImprimirDACTePDF(TMemoryStream* AStream, cte::TCTe* ACTe = nullptr) override;

  using TVAZaCTeDACTEClass::ImprimirEVENTO;
  using TVAZaCTeDACTEClass::ImprimirEVENTOPDF;
  // The linked component's event request, each event with the loaded
  // document of its key (or `ACTe` when no document is loaded).
  void ImprimirEVENTO(cte::TCTe* ACTe = nullptr) override;
  void ImprimirEVENTOPDF(cte::TCTe* ACTe = nullptr) override;
  // The events of `AEventoCTe`, each with `ACTe` (or none): one job, or one
  // PDF file, per event; ArquivoPDF lists the files, CR LF between them.
  void ImprimirEVENTO(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe = nullptr);
  void ImprimirEVENTOPDF(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe = nullptr);

  // Several documents as one job, each numbering its own pages.
  void Imprimir(const std::vector<cte::TCTe*>& ACTes);
  void SalvarPDF(cte::TCTe& ACTe, const std::string& AFile);
  void SalvarPDF(cte::TCTe& ACTe, TMemoryStream& AStream);

private:
  void ImprimirEventos(const cte::evento::TEventoCTe& AEventoCTe,
                       const std::function<const cte::TCTe*(const cte::evento::TInfEventoCollectionItem&)>& ADoc);
  void ExportarEventosPDF(const cte::evento::TEventoCTe& AEventoCTe,
                          const std::function<const cte::TCTe*(const cte::evento::TInfEventoCollectionItem&)>& ADoc);
};

}  // namespace print
