#pragma once
// Printing a report from a report window: on a machine with no printer the
// clerk is told so and offered the report as a PDF instead of a bare error.
#include <functional>
#include <string>

#include <QPrinterInfo>

#include "platform/report/template.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

// Chooses where the PDF goes, starting from a suggested path; empty: cancelled.
using TEscolhePDF = std::function<std::string(const std::string& sugestao)>;

inline bool HaImpressora() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// Prints `rel`; without a printer asks whether to save it as a PDF at the
// place `escolhe` gives (the suggestion itself when no chooser is set).
inline void ImprimeOuPDF(platform::report::TTemplateReport& rel, IAskInform& ai, const TEscolhePDF& escolhe,
                         const std::string& sugestao) {
  if (HaImpressora()) {
    rel.Print();
    return;
  }
  if (!Mostra(ai, Mensagem::SemImpressora)) return;
  const std::string arquivo = escolhe ? escolhe(sugestao) : sugestao;
  if (arquivo.empty()) return;
  rel.ExportPDF(arquivo);
  Mostra(ai, Mensagem::RelatorioSalvoPDF, {arquivo});
}

}  // namespace app
