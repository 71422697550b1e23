#pragma once
// The lettering of the event and voiding prints: one typeface per print,
// labels at its caption size unless told otherwise, and captioned boxes with
// the value below the caption.
#include <string>

#include "print/report_engine.h"

namespace print {

struct TLetreiro {
  std::string fonte;      // the print's typeface
  double tamanhoCaption;  // labels given no size
  int topoValor;          // how far below a box's top its value sits
  double tamanhoValor;    // a box's value

  rpt::TFont Fonte(double size, bool bold, const std::string& name) const {
    rpt::TFont f;
    f.Name = name;
    f.Size = size;
    f.Bold = bold;
    return f;
  }
  rpt::TFont Fonte(double size, bool bold = false) const { return Fonte(size, bold, fonte); }

  rpt::TRLLabel& Rotulo(rpt::TBand& b, int l, int t, int w, const std::string& text, double size, bool bold = false,
                        rpt::TAlignment a = rpt::TAlignment::taLeftJustify) const {
    auto& lb = b.AddLabel(l, t, w, static_cast<int>(size * 1.6) + 2, text);
    lb.Font = Fonte(size, bold);
    lb.Alignment = a;
    lb.ShrinkToFit = true;  // a long value never runs into its neighbour
    return lb;
  }
  rpt::TRLLabel& Rotulo(rpt::TBand& b, int l, int t, int w, const std::string& text) const {
    return Rotulo(b, l, t, w, text, tamanhoCaption);
  }

  void Caixa(rpt::TBand& b, int l, int t, int w, int h, const std::string& caption, const std::string& valor) const {
    b.AddDraw(l, t, w, h);
    Rotulo(b, l + 2, t + 1, w - 4, caption);
    Rotulo(b, l + 2, t + topoValor, w - 4, valor, tamanhoValor);
  }
};

}  // namespace print
