/*
 * Applies the printer settings to the report engine and runs the output of finished templates, to
 * printer, preview, PDF file or PDF stream. Each flow first rescales the forms, then applies
 * settings, then starts the output. The flows for several forms link the reports into a chain,
 * start only the first one and take the settings from it; the links are removed when the call
 * ends. The text and logo helpers are separate from these flows and serve the templates while they
 * are laid out.
 */
#include "print/report_engine.h"

#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace print {

namespace util = platform::util;

void TDFeReportFortes::AjustarReport(rpt::TReport& FReport, const ZEVIrAZaReport& AConfig) {
  FReport.ShowProgress = AConfig.MostraStatus;
  // The printer dialog is held back when a preview is shown.
  FReport.ShowPrintDialog = AConfig.MostraSetup && !AConfig.MostraPreview;
  // A count of 0 leaves the engine's printer and copies as they are.
  if (AConfig.NumCopias() > 0) {
    // A blank name keeps the engine's current printer, while duplex and copies are still set.
    if (!util::Trim(AConfig.Impressora).empty() && AConfig.Impressora != FReport.Printer.PrinterName)
      FReport.Printer.PrinterName = AConfig.Impressora;
    FReport.Printer.Duplex = false;
    if (FReport.Printer.Copies != AConfig.NumCopias()) FReport.Printer.Copies = AConfig.NumCopias();
  }
}

// The print and file flows call this after AjustarEscala, so rescaling cannot alter the margins
// from the settings.
void TDFeReportFortes::AjustarMargem(rpt::TReport& FReport, const ZEVIrAZaReport& AConfig) {
  FReport.Margins.Top = AConfig.MargemSuperior();
  FReport.Margins.Bottom = AConfig.MargemInferior();
  FReport.Margins.Left = AConfig.MargemEsquerda();
  FReport.Margins.Right = AConfig.MargemDireita();
}

void TDFeReportFortes::AjustarFiltroPDF(rpt::TPDFFilter& PDFFilter, const ZEVIrAZaReport& AConfig,
                                        const std::string& AFile) {
  std::string arquivo = util::Trim(AFile);
  if (arquivo.empty()) throw util::EVAZaException("Erro ao gerar PDF. Arquivo não informado");
  // A bare file name goes to the application's folder. A path with a folder has that folder
  // created first, and failure raises before the filter is touched.
  const std::string dir = util::ExtractFilePath(arquivo);
  if (dir.empty()) arquivo = util::ApplicationPath() + arquivo;
  else if (!util::ForceDirectories(dir))
    throw util::EVAZaException("Erro ao gerar PDF. Diretório: " + dir + " não pode ser criado");
  PDFFilter.ShowProgress = AConfig.MostraStatus;
  PDFFilter.FileName = arquivo;
}

void TDFeReportFortes::AjustarFiltroStream(rpt::TPDFFilter& PDFFilter, const ZEVIrAZaReport& AConfig) {
  PDFFilter.ShowProgress = AConfig.MostraStatus;
}

// The text is tried as a file name first, and only when no such file exists as the picture's own
// bytes.
bool TDFeReportFortes::CarregarLogo(rpt::TRLImage& ALogoImage, const std::string& ALogo) {
  ALogoImage.Clear();
  if (util::Trim(ALogo).empty()) return false;
  try {
    if (util::FileExists(ALogo)) return ALogoImage.LoadFromFile(ALogo);
    if (ALogoImage.LoadFromData(ALogo)) return true;
  } catch (const std::exception&) {
    // A logo that cannot be read prints no logo; the document still prints.
  }
  // Drops whatever a failed load may have left in the image.
  ALogoImage.Clear();
  return false;
}

void TDFeReportFortes::AjustarLogo(rpt::TRLImage& ALogoImage, const TExpandeLogoMarcaConfig& APropExpandeLogoMarca) {
  const auto& c = APropExpandeLogoMarca;
  ALogoImage.Proportional = c.Dimensionar;
  ALogoImage.Stretch = c.Esticar;
  // One positive value is enough to apply the four together; with none, the template's own
  // position and size stay.
  if (c.Altura > 0 || c.Esquerda > 0 || c.Topo > 0 || c.Largura > 0)
    ALogoImage.SetBounds(c.Esquerda, c.Topo, c.Largura, c.Altura);
}

// The lines are joined with blanks and measured as one, so the whole text has to fit a single line
// of the memo's width. The size drops by 1 per step on a draft font.
void TDFeReportFortes::DiminuirFonteSeNecessario(rpt::TRLMemo& ARLMemo, int TamanhoMinimo) {
  rpt::TFont rascunho = ARLMemo.Font;
  const double minimo = TamanhoMinimo <= 0 ? 1 : TamanhoMinimo;
  std::string texto;
  for (const auto& l : ARLMemo.Lines) texto += (texto.empty() ? "" : " ") + l;
  // Writes the size back when the function exits, even if measuring throws.
  struct Aplica {
    rpt::TRLMemo& memo;
    rpt::TFont& fonte;
    ~Aplica() { memo.Font.Size = fonte.Size; }
  } aplica{ARLMemo, rascunho};
  while (rascunho.Size > minimo && rpt::TextWidth(rascunho, texto) > ARLMemo.Width) rascunho.Size -= 1;
}

// Without a "|" the text is just padded. Otherwise the blanks are shared out: "A|B|C" at 10 has 3
// letters and 7 blanks for 2 separators, giving gaps of 4 and 3.
std::string EspacejarTexto(const std::string& texto, size_t tamanho) {
  const std::vector<std::string> partes = util::Split(texto, '|');
  if (partes.size() < 2) return util::PadRight(texto, tamanho);
  const size_t seps = partes.size() - 1;
  size_t letras = 0;
  for (const auto& p : partes) letras += util::Utf8Length(p);
  // At least one blank per separator must fit; if not, single blanks are used and the end is cut.
  if (letras + seps > tamanho) {
    std::string junto;
    for (size_t i = 0; i < partes.size(); ++i) junto += (i ? " " : "") + partes[i];
    return util::Utf8Copy(junto, 0, tamanho);
  }
  const size_t brancos = tamanho - letras;
  std::string out = partes[0];
  for (size_t i = 1; i < partes.size(); ++i) {
    const size_t n = brancos / seps + (i - 1 < brancos % seps ? 1 : 0);
    out += std::string(n, ' ') + partes[i];
  }
  return out;
}

std::string TDFeReportFortes::EspacejarTextoGrafico(const std::string& AText, int AWidth, const rpt::TFont& AFonte) {
  size_t tamanho = util::Utf8Length(AText);
  // Ends the search even if the measured width never reaches AWidth.
  const size_t limite = tamanho + 10000;
  while (tamanho < limite && rpt::TextWidth(AFonte, EspacejarTexto(AText, tamanho)) < AWidth) ++tamanho;
  // The loop stops at the first length that is too wide, so one less is used. The test for 0 keeps
  // the unsigned value from wrapping.
  return EspacejarTexto(AText, tamanho > 0 ? tamanho - 1 : 0);
}

// Each flow calls this once per form, before the printer settings are applied.
void TDFeReportForm::AjustarEscala() {
  if (fpPrinter->AlterarEscalaPadrao) report_.ScaleBy(fpPrinter->NovaEscala, rpt::ScreenPixelsPerInch());
}

void ImprimirRelatorio(TDFeReportForm& form) {
  form.AjustarEscala();
  TDFeReportFortes::AjustarReport(form.Report(), form.Printer());
  TDFeReportFortes::AjustarMargem(form.Report(), form.Printer());
  if (form.Printer().MostraPreview) form.Report().Preview(&form.PDFFilter());
  else form.Report().Print();
}

void SalvarRelatorioPDF(TDFeReportForm& form, const std::string& arquivo) {
  form.AjustarEscala();
  TDFeReportFortes::AjustarReport(form.Report(), form.Printer());
  TDFeReportFortes::AjustarMargem(form.Report(), form.Printer());
  // Raises on a missing name or folder before any page is written.
  TDFeReportFortes::AjustarFiltroPDF(form.PDFFilter(), form.Printer(), arquivo);
  form.AdicionaInformacaoPDF();
  form.PDFFilter().FilterPages(form.Report());
}

namespace {
// Links the reports of the forms into one job for the length of a call.
class Encadeamento {
public:
  explicit Encadeamento(const std::vector<TDFeReportForm*>& forms) : forms_(forms) {
    // Written as i + 1 < size so that an empty list does not wrap below zero.
    for (size_t i = 0; i + 1 < forms_.size(); ++i) forms_[i]->Report().NextReport = &forms_[i + 1]->Report();
  }
  // Unlinks on exceptions too, so no report keeps pointing at one that may be destroyed before it.
  ~Encadeamento() {
    for (auto* f : forms_) f->Report().NextReport = nullptr;
  }

private:
  // A reference to the caller's list, which must outlive this object.
  const std::vector<TDFeReportForm*>& forms_;
};
}  // namespace

void ImprimirRelatorios(const std::vector<TDFeReportForm*>& forms) {
  if (forms.empty()) return;
  for (auto* f : forms) f->AjustarEscala();
  // Has to be a named local: the links must last until the output below is done.
  Encadeamento chain(forms);
  TDFeReportForm& first = *forms.front();
  TDFeReportFortes::AjustarReport(first.Report(), first.Printer());
  TDFeReportFortes::AjustarMargem(first.Report(), first.Printer());
  if (first.Printer().MostraPreview) first.Report().Preview(&forms.back()->PDFFilter());
  else first.Report().Print();
}

void SalvarRelatoriosStream(const std::vector<TDFeReportForm*>& forms, rpt::TMemoryStream& stream) {
  // Emptied before the check, so an empty list yields an empty stream and not old content.
  stream.Clear();
  if (forms.empty()) return;
  for (auto* f : forms) f->AjustarEscala();
  Encadeamento chain(forms);
  TDFeReportForm& first = *forms.front();
  TDFeReportFortes::AjustarReport(first.Report(), first.Printer());
  TDFeReportFortes::AjustarFiltroStream(first.PDFFilter(), first.Printer());
  // The PDF's title and keywords are those of the first form.
  first.AdicionaInformacaoPDF();
  first.PDFFilter().FilterPages(first.Report(), stream);
}

}  // namespace print
