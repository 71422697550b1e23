#pragma once
// The MDF-e event report: one report per queued event (cancellation, closing,
// driver and document inclusion, payment of the transport operation).
#include <string>

#include "print/report_engine.h"

namespace mdfe { class TMDFe; struct TInfEventoCollectionItem; }

namespace print {

class TVAZaMDFeDAMDFeRL;

// Base form of the MDF-e event template.
class TfrmMDFeDAEventoRL : public TDFeReportForm {
public:
  TfrmMDFeDAEventoRL(const TVAZaMDFeDAMDFeRL& damdfe, const mdfe::TInfEventoCollectionItem& evento,
                     const mdfe::TMDFe* AMDFe);

  rpt::TReport& RLMDFeEvento() { return Report(); }
  rpt::TPDFFilter& RLPDFFilter1() { return PDFFilter(); }
  void AdicionaInformacaoPDF() override;

protected:
  const mdfe::TMDFe* fpMDFe;
  const mdfe::TInfEventoCollectionItem* fpEventoMDFe;
  const TVAZaMDFeDAMDFeRL* fpDAMDFe;
};

class TfrmMDFeDAEventoRLRetrato : public TfrmMDFeDAEventoRL {
public:
  TfrmMDFeDAEventoRLRetrato(const TVAZaMDFeDAMDFeRL& damdfe, const mdfe::TInfEventoCollectionItem& evento,
                            const mdfe::TMDFe* AMDFe);

  static constexpr const char* Caption = "Evento - Retrato";

private:
  void Montar();
};

}  // namespace print
