#pragma once
// The CT-e event report: one report per queued event (correction letters,
// cancellations and the other CT-e events).
#include <string>

#include "print/report_engine.h"

namespace cte { class TCTe; }
namespace cte::evento { struct TInfEventoCollectionItem; class TEventoCTe; }

namespace print {

class TVAZaCTeDACTeRL;

class TfrmCTeDAEventoRLRetrato : public TDFeReportForm {
public:
  TfrmCTeDAEventoRLRetrato(const TVAZaCTeDACTeRL& dacte, const cte::evento::TInfEventoCollectionItem& evento,
                           const cte::TCTe* cteDoc);

  rpt::TReport& RLCTeEvento() { return Report(); }
  void AdicionaInformacaoPDF() override;
  // A stream export titles the PDF as an event ("Evento - Nota fiscal nº ").
  void SetExportacaoStream(bool value) { exportacaoStream_ = value; }

private:
  void Montar();
  const TVAZaCTeDACTeRL* fpDACTe;
  const cte::evento::TInfEventoCollectionItem* fpEventoCTe;
  const cte::TCTe* fpCTe;
  bool exportacaoStream_ = false;
};

}  // namespace print
