#pragma once
// Carries the printer settings over to the report engine, and the print flows
// every report template shares: print or preview, chained preview, PDF file
// and PDF stream.
#include <memory>
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "print/report_settings.h"

namespace print {

namespace rpt = platform::report;

class TDFeReportFortes {
public:
  // Progress, printer dialog, printer choice, duplex and copies.
  static void AjustarReport(rpt::TReport& FReport, const ZEVIrAZaReport& AConfig);
  // The report's page margins become the printer's (millimetres).
  static void AjustarMargem(rpt::TReport& FReport, const ZEVIrAZaReport& AConfig);
  // Prepares the filter to write `AFile`; raises "Erro ao gerar PDF. Arquivo não
  // informado" or "Erro ao gerar PDF. Diretório: <folder> não pode ser criado".
  static void AjustarFiltroPDF(rpt::TPDFFilter& PDFFilter, const ZEVIrAZaReport& AConfig, const std::string& AFile);
  static void AjustarFiltroStream(rpt::TPDFFilter& PDFFilter, const ZEVIrAZaReport& AConfig);
  // Loads a logo file or the logo's picture bytes; false (and an empty image) otherwise.
  static bool CarregarLogo(rpt::TRLImage& ALogoImage, const std::string& ALogo);
  static void AjustarLogo(rpt::TRLImage& ALogoImage, const TExpandeLogoMarcaConfig& APropExpandeLogoMarca);
  // Lowers the memo's font until its text fits its width (not below the minimum).
  static void DiminuirFonteSeNecessario(rpt::TRLMemo& ARLMemo, int TamanhoMinimo);
  // The text widened at its "|" separators to just below `AWidth` pixels.
  static std::string EspacejarTextoGrafico(const std::string& AText, int AWidth, const rpt::TFont& AFonte);
};

// The text cut or widened to `tamanho` characters, each "|" turned into
// blanks and the added blanks spread evenly over the separators.
std::string EspacejarTexto(const std::string& texto, size_t tamanho);

// A report template: its report, its PDF filter and the printer that started it.
class TDFeReportForm {
public:
  explicit TDFeReportForm(const ZEVIrAZaReport& printer) : fpPrinter(&printer) {}
  virtual ~TDFeReportForm() = default;
  TDFeReportForm(const TDFeReportForm&) = delete;
  TDFeReportForm& operator=(const TDFeReportForm&) = delete;

  rpt::TReport& Report() { return report_; }
  rpt::TPDFFilter& PDFFilter() { return filter_; }
  const ZEVIrAZaReport& Printer() const { return *fpPrinter; }

  // Rescales the template when the printer asks for it (AlterarEscalaPadrao).
  void AjustarEscala();
  // Fills the PDF's document information (title, keywords); per template.
  virtual void AdicionaInformacaoPDF() {}

protected:
  const ZEVIrAZaReport* fpPrinter;

private:
  rpt::TReport report_;
  rpt::TPDFFilter filter_;
};

// The templates of one job of several documents, owned until the job is
// printed or written: one preview, one print or one PDF stream for all of
// them, so that no document's PDF is written over another's.
class TTrabalho {
public:
  template <class F>
  F& Add(std::unique_ptr<F> form) {
    F& f = *form;
    job_.push_back(&f);
    forms_.push_back(std::move(form));
    return f;
  }
  const std::vector<TDFeReportForm*>& Formularios() const { return job_; }

private:
  std::vector<std::unique_ptr<TDFeReportForm>> forms_;
  std::vector<TDFeReportForm*> job_;
};

// Print or preview one template (flow of the single-document prints).
void ImprimirRelatorio(TDFeReportForm& form);
// Write one template to the PDF file `arquivo`.
void SalvarRelatorioPDF(TDFeReportForm& form, const std::string& arquivo);
// Several templates chained into one preview or print job: the printer's
// settings apply to the first report, each report numbers its own pages.
void ImprimirRelatorios(const std::vector<TDFeReportForm*>& forms);
// Several templates (one or more) into `stream` as one PDF; the stream is
// emptied first. The printer's margins are not applied (the templates' own stay).
void SalvarRelatoriosStream(const std::vector<TDFeReportForm*>& forms, rpt::TMemoryStream& stream);

}  // namespace print
