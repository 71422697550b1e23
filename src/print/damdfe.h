#pragma once
// The MDF-e printer and the DAMDFE template: one report form per manifest,
// chained into one preview or print job, or one form per PDF file or stream.
// The printer also prints the MDF-e events (mdfe_evento_print.h).
#include <memory>
#include <string>
#include <vector>

#include "print/dfe_printers.h"
#include "print/report_engine.h"

namespace mdfe { class TMDFe; class TVAZaMDFe; }

namespace print {

class TVAZaMDFeDAMDFeRL;

// Base form of the DAMDFE template.
class TfrlDAMDFeRL : public TDFeReportForm {
public:
  TfrlDAMDFeRL(const TVAZaMDFeDAMDFeRL& damdfe, const mdfe::TMDFe& AMDFe);

  rpt::TReport& RLMDFe() { return Report(); }
  rpt::TPDFFilter& RLPDFFilter1() { return PDFFilter(); }

  void AdicionaInformacaoPDF() override;

protected:
  const mdfe::TMDFe* fpMDFe;
  const TVAZaMDFeDAMDFeRL* fpDAMDFe;
};

// A4 portrait DAMDFE.
class TfrlDAMDFeRLRetrato : public TfrlDAMDFeRL {
public:
  TfrlDAMDFeRLRetrato(const TVAZaMDFeDAMDFeRL& damdfe, const mdfe::TMDFe& AMDFe);
  ~TfrlDAMDFeRLRetrato() override;

private:
  struct Bands;
  std::unique_ptr<Bands> b_;
  void Montar();
};

class TVAZaMDFeDAMDFeRL : public TVAZaMDFeDAMDFeClass {
public:
  TVAZaMDFeDAMDFeRL();
  ~TVAZaMDFeDAMDFeRL() override;

  bool PrintDialog = true;

  // Without a manifest: every manifest loaded in the linked component.
  void ImprimirDAMDFe(mdfe::TMDFe* AMDFe = nullptr) override;
  void ImprimirDAMDFePDF(mdfe::TMDFe* AMDFe = nullptr) override;
  void ImprimirDAMDFePDF(TMemoryStream* AStream, mdfe::TMDFe* AMDFe = nullptr) override;
  // The events queued in the linked component: one job, or one PDF file, per
  // event; ArquivoPDF lists the files, CR LF between them.
  void ImprimirEVENTO(mdfe::TMDFe* AMDFe = nullptr) override;
  void ImprimirEVENTOPDF(mdfe::TMDFe* AMDFe = nullptr) override;

  // Several manifests as one job, each numbering its own pages.
  void Imprimir(const std::vector<mdfe::TMDFe*>& AMDFes);
  void SalvarPDF(mdfe::TMDFe& AMDFe, const std::string& AFile);
  void SalvarPDF(const std::vector<mdfe::TMDFe*>& AMDFes, TMemoryStream& AStream);

private:
  mdfe::TVAZaMDFe* Componente() const;
  // The manifests of the linked component, in list order.
  std::vector<mdfe::TMDFe*> Carregados() const;
};

}  // namespace print
