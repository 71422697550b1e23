#pragma once
// The CT-e voiding report: the range of numbers the authority voided, with
// its status, protocol and justification.
#include <string>

#include "print/report_engine.h"

namespace cte { class TCTe; class TinutCTe; }

namespace print {

class TVAZaCTeDACTeRL;

class TfrmCTeDAInutRLRetrato : public TDFeReportForm {
public:
  TfrmCTeDAInutRLRetrato(const TVAZaCTeDACTeRL& dacte, const cte::TinutCTe& inut, const cte::TCTe* cteDoc);

  rpt::TReport& RLCTeInut() { return Report(); }
  void AdicionaInformacaoPDF() override;

private:
  void Montar();
  const TVAZaCTeDACTeRL* fpDACTe;
  const cte::TinutCTe* fpInutCTe;
  const cte::TCTe* fpCTe;
};

}  // namespace print
