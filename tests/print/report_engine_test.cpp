/*
 * Exercises the report helpers from single settings up to whole print runs. The first tests call
 * the static helpers directly and look at the report, filter, image or memo they changed. The
 * later ones build a settings object, hand it to small one-page templates, and read the outcome
 * back from the PDF, the stream or the preview dialog. The templates carry margins of 7, a value
 * none of the settings' defaults has, so a margin tells whether the settings or the template
 * decided it. Previewing is on by default: a test that prints must either switch it off or arrange
 * for the dialog to be closed.
 */
#include "print/report_engine.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/report/preview_tools.h"
#include "platform/report/test_tools.h"
#include "platform/util/files/files.h"

namespace rpt = platform::report;
using print::TDFeReportFortes;
using print::ZEVIrAZaReport;
using report_test::TempDir;

namespace {

// Runs f and returns the text of the exception it raised. When nothing is raised the fixed text
// makes the comparison fail with a readable reason. Only std::exception and its descendants are
// caught; anything else goes on to the test framework.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// The fields up to setup are fed into the settings; printerName, copies and dialog are what the
// report must hold afterwards.
struct ReportCase {
  const char* name;
  int copias;
  std::string impressora;
  bool preview, setup;
  std::string printerName;
  int copies;
  bool dialog;
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in the same namespace as
// ReportCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class AjustarReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(AjustarReport, CarriesPrinterChoiceCopiesAndDialog) {
  const auto& k = GetParam();
  ZEVIrAZaReport cfg;
  cfg.SetNumCopias(k.copias);
  cfg.Impressora = k.impressora;
  cfg.MostraPreview = k.preview;
  cfg.MostraSetup = k.setup;
  cfg.MostraStatus = false;
  rpt::TReport r;
  // Set beforehand as a marker. AjustarReport turns it off when it applies the printer settings,
  // so a value that is still true shows that the step was skipped.
  r.Printer.Duplex = true;
  TDFeReportFortes::AjustarReport(r, cfg);
  EXPECT_EQ(r.Printer.PrinterName, k.printerName);
  EXPECT_EQ(r.Printer.Copies, k.copies);
  EXPECT_EQ(r.ShowPrintDialog, k.dialog);
  EXPECT_FALSE(r.ShowProgress);
  EXPECT_EQ(r.Printer.Duplex, k.copias == 0);  // untouched with no copies
}

// With 0 copies the name "Laser" is not carried over and the report stays at an empty name and one
// copy. A blank name likewise leaves the printer unchosen. The print dialog is wanted only when
// setup is asked for and the preview is off. The case names become part of the test names, so they
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AjustarReport,
    ::testing::Values(ReportCase{"NoCopiesLeavesEngineAlone", 0, "Laser", false, false, "", 1, false},
                      ReportCase{"NamedPrinterAndCopies", 2, "Laser", false, false, "Laser", 2, false},
                      ReportCase{"BlankNameKeepsCurrent", 1, "  ", false, false, "", 1, false},
                      ReportCase{"SetupOnlyWithoutPreview", 1, "", false, true, "", 1, true},
                      ReportCase{"PreviewHidesSetup", 1, "", true, true, "", 1, false}),
    [](const auto& i) { return std::string(i.param.name); });

// Nothing is set on cfg, so these are the default margins of the settings, carried over side by
// side; the left and right ones differ, which would reveal a swap.
TEST(ReportEngine, MarginsComeFromThePrinter) {
  ZEVIrAZaReport cfg;
  rpt::TReport r;
  TDFeReportFortes::AjustarMargem(r, cfg);
  EXPECT_DOUBLE_EQ(r.Margins.Top, 8.0);
  EXPECT_DOUBLE_EQ(r.Margins.Bottom, 8.0);
  EXPECT_DOUBLE_EQ(r.Margins.Left, 6.0);
  EXPECT_DOUBLE_EQ(r.Margins.Right, 5.1);
}

TEST(ReportEngine, PdfFilterFileRules) {
  TempDir dir;
  ZEVIrAZaReport cfg;
  cfg.MostraStatus = false;
  rpt::TPDFFilter f;
  EXPECT_EQ(MessageOf([&] { TDFeReportFortes::AjustarFiltroPDF(f, cfg, "   "); }),
            "Erro ao gerar PDF. Arquivo não informado");
  // A name without a folder is trimmed and placed in the program's own folder, not in the current
  // directory.
  TDFeReportFortes::AjustarFiltroPDF(f, cfg, " dacte.pdf ");
  EXPECT_EQ(f.FileName, platform::util::ApplicationPath() + "dacte.pdf");
  EXPECT_FALSE(f.ShowProgress);
  // None of the three folder levels exists yet; adjusting the filter creates them all before any
  // export starts.
  TDFeReportFortes::AjustarFiltroPDF(f, cfg, dir.File("a/b/c/x.pdf"));
  EXPECT_TRUE(platform::util::DirectoryExists(dir.File("a/b/c")));
  EXPECT_EQ(f.FileName, dir.File("a/b/c/x.pdf"));
  // A plain file stands where a folder would be needed, so creating "arquivo/sub/" has to fail
  // whatever rights the test runs with.
  std::ofstream(dir.File("arquivo")) << "x";
  EXPECT_EQ(MessageOf([&] { TDFeReportFortes::AjustarFiltroPDF(f, cfg, dir.File("arquivo/sub/x.pdf")); }),
            "Erro ao gerar PDF. Diretório: " + dir.File("arquivo/sub/") + " não pode ser criado");
}

TEST(ReportEngine, LogoFromFileOrBytesNeverRaises) {
  TempDir dir;
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  const std::string png = dir.File("logo.png"), bmp = dir.File("logo.bmp");
  rpt::EnsureApplication();
  img.save(QString::fromStdString(png));
  img.save(QString::fromStdString(bmp));
  // The logo can be given as a path or as the content of an image file; these bytes serve the
  // second form.
  const std::string bmpBytes = *platform::util::ReadFileBytes(bmp);
  rpt::TRLImage image;
  EXPECT_TRUE(TDFeReportFortes::CarregarLogo(image, png));
  EXPECT_EQ(image.Picture().width(), 40);
  EXPECT_TRUE(TDFeReportFortes::CarregarLogo(image, bmpBytes));
  EXPECT_FALSE(image.Empty());
  // A failed load returns false and also empties the image, so the logo loaded before does not
  // remain. The picture is loaded again below for the same reason: only then does an empty image
  // after the blank source prove anything.
  EXPECT_FALSE(TDFeReportFortes::CarregarLogo(image, "nem arquivo nem imagem"));
  EXPECT_TRUE(image.Empty());
  EXPECT_TRUE(TDFeReportFortes::CarregarLogo(image, png));
  EXPECT_FALSE(TDFeReportFortes::CarregarLogo(image, "  "));
  EXPECT_TRUE(image.Empty());
}

TEST(ReportEngine, LogoBox) {
  rpt::TRLImage image;
  image.SetBounds(10, 11, 94, 62);
  print::TExpandeLogoMarcaConfig box;
  // With the default configuration the template's own box stays: Left 10 and Width 94 come from
  // SetBounds above.
  TDFeReportFortes::AjustarLogo(image, box);
  EXPECT_EQ(image.Left, 10);
  EXPECT_EQ(image.Width, 94);
  EXPECT_TRUE(image.Stretch);
  EXPECT_FALSE(image.Proportional);
  box.Largura = 300;
  // Dimensionar makes the configuration's box replace the template's entirely. Only Largura was
  // given, so the width becomes 300 and top, left and height fall to 0.
  box.Dimensionar = true;
  TDFeReportFortes::AjustarLogo(image, box);
  EXPECT_EQ(image.Top, 0);
  EXPECT_EQ(image.Left, 0);
  EXPECT_EQ(image.Height, 0);
  EXPECT_EQ(image.Width, 300);
  EXPECT_TRUE(image.Proportional);
}

TEST(ReportEngine, FontShrinksUntilTheTextFits) {
  rpt::TRLMemo memo;
  memo.Width = 100;
  memo.Font.Size = 14;
  memo.Add("um texto bem mais largo que a caixa");
  TDFeReportFortes::DiminuirFonteSeNecessario(memo, 6);
  EXPECT_DOUBLE_EQ(memo.Font.Size, 6);  // still too wide: stops at the minimum
  memo.Lines = {"curto"};
  memo.Font.Size = 14;
  // The text already fits at 14, so the size is left alone even though the minimum of 0 would
  // allow any reduction.
  TDFeReportFortes::DiminuirFonteSeNecessario(memo, 0);
  EXPECT_DOUBLE_EQ(memo.Font.Size, 14);
  memo.Lines = {"texto que cabe em dez"};
  // With a minimum of 1 the shrinking ends because the text fits, not because it reached the
  // limit, and the measured width confirms it.
  TDFeReportFortes::DiminuirFonteSeNecessario(memo, 1);
  EXPECT_LT(memo.Font.Size, 14);
  EXPECT_LE(rpt::TextWidth(memo.Font, memo.Lines[0]), memo.Width);
}

TEST(ReportEngine, TextWidenedAtItsSeparators) {
  // The width counts characters. Three letters in 7 leave four blanks, two for each separator; in
  // 8 they leave five, and the odd one goes to the first gap. Text too long for the width is cut
  // ("AB CD" to "AB "), and text without separators is filled up on the right.
  EXPECT_EQ(print::EspacejarTexto("A|B|C", 7), "A  B  C");
  EXPECT_EQ(print::EspacejarTexto("A|B|C", 8), "A   B  C");
  EXPECT_EQ(print::EspacejarTexto("AB|CD", 3), "AB ");
  EXPECT_EQ(print::EspacejarTexto("ABC", 5), "ABC  ");
  rpt::TFont font;
  const std::string s = TDFeReportFortes::EspacejarTextoGrafico("NOME|VALOR", 200, font);
  EXPECT_LT(rpt::TextWidth(font, s), 200);
  // Widening by one more character reaches 200, so s is the longest form that stays below the
  // limit. The text is plain ASCII, which lets its size in bytes stand for its characters.
  EXPECT_GE(rpt::TextWidth(font, print::EspacejarTexto("NOME|VALOR", s.size() + 1)), 200);
  EXPECT_EQ(s.substr(0, 4), "NOME");
  EXPECT_EQ(s.substr(s.size() - 5), "VALOR");
}

// A template of one band that names its document.
class TTestForm : public print::TDFeReportForm {
public:
  // The label reads texto_, not texto, because the parameter has already been moved from when the
  // body runs.
  TTestForm(const ZEVIrAZaReport& printer, std::string texto) : TDFeReportForm(printer), texto_(std::move(texto)) {
    Report().Margins = {7, 7, 7, 7};
    Report().AddBand(rpt::TBandType::btHeader, 100).AddLabel(0, 0, 400, 20, texto_);
  }
  void AdicionaInformacaoPDF() override {
    PDFFilter().DocumentInfo.Title = "DACTE - Conhecimento nº " + texto_;
    PDFFilter().DocumentInfo.Keywords = "Número:" + texto_;
  }

private:
  std::string texto_;
};

TEST(TemplateFlows, PdfFileWithPrinterMarginsAndDocumentInformation) {
  TempDir dir;
  ZEVIrAZaReport cfg;
  cfg.SetMargemSuperior(20);
  TTestForm form(cfg, "000.001.234");
  // The folder "sub" does not exist yet, so the export must create it. It must also put the
  // settings' top margin of 20 in place of the template's 7.
  print::SalvarRelatorioPDF(form, dir.File("sub/dacte.pdf"));
  EXPECT_DOUBLE_EQ(form.Report().Margins.Top, 20);
  const std::string info = report_test::PdfInfo(dir.File("sub/dacte.pdf"));
  // Searched in pdfinfo's raw output, so the blanks after the label have to match its column
  // layout exactly.
  EXPECT_NE(info.find("Title:           DACTE - Conhecimento nº 000.001.234"), std::string::npos) << info;
  EXPECT_NE(info.find("Keywords:        Número:000.001.234"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos);
}

TEST(TemplateFlows, TwoDocumentsOfOneRunKeepTheirOwnPdf) {
  TempDir dir;
  ZEVIrAZaReport cfg;
  cfg.SetPathPDF(dir.Str());
  cfg.SetNomeDocumento("lote");
  // Must outlive the loop: it remembers the names already given out. Both documents resolve to the
  // chosen name "lote", and only this memory gives the second a different file.
  print::TArquivosPDFExecucao run;
  std::vector<std::string> files;
  for (const char* doc : {"PRIMEIRO", "SEGUNDO"}) {
    TTestForm form(cfg, doc);
    files.push_back(run.Proximo(cfg, std::string(doc) + "-cte.pdf"));
    print::SalvarRelatorioPDF(form, files.back());
  }
  ASSERT_NE(files[0], files[1]);
  EXPECT_NE(report_test::PdfText(files[0]).find("PRIMEIRO"), std::string::npos);
  EXPECT_NE(report_test::PdfText(files[1]).find("SEGUNDO"), std::string::npos);
}

TEST(TemplateFlows, StreamOfSeveralDocumentsIsOneValidPdf) {
  TempDir dir;
  ZEVIrAZaReport cfg;
  cfg.SetMargemEsquerda(30);
  TTestForm a(cfg, "PRIMEIRO"), b(cfg, "SEGUNDO");
  rpt::TMemoryStream stream;
  // Old content in the stream must be discarded by the export, not kept in front of the new PDF.
  stream.Write("resto de uma exportação anterior");
  print::SalvarRelatoriosStream({&a, &b}, stream);
  EXPECT_DOUBLE_EQ(a.Report().Margins.Left, 7);  // the template's own margins stay
  EXPECT_EQ(a.Report().NextReport, nullptr);      // the chain lasts for the call only
  const std::string path = dir.File("stream.pdf");
  ASSERT_TRUE(platform::util::WriteFileAtomic(path, stream.Data()));
  int status = -1;
  const std::string info = report_test::Run("pdfinfo '" + path + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // rfind looks for the last header, so finding it at 0 means there is just one: no leftover text
  // before it, and no second PDF appended after the first.
  EXPECT_EQ(stream.Data().rfind("%PDF-"), 0u);
  EXPECT_NE(report_test::PdfText(path, 1).find("PRIMEIRO"), std::string::npos);
  EXPECT_NE(report_test::PdfText(path, 2).find("SEGUNDO"), std::string::npos);
}

TEST(TemplateFlows, ChainedPreviewAppliesThePrinterToTheFirstReport) {
  ZEVIrAZaReport cfg;
  cfg.SetMargemSuperior(15);
  cfg.SetNumCopias(2);
  TTestForm a(cfg, "UM"), b(cfg, "DOIS"), c(cfg, "TRES");
  int pages = -1;
  // Armed before printing, since the preview waits to be closed. The callback counts the pages
  // while the dialog is open, and -1 would remain if no preview appeared.
  report_test::CloseNextPreview([&](QPrintPreviewDialog& dlg) { pages = report_test::PreviewPages(dlg); });
  print::ImprimirRelatorios({&a, &b, &c});
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(a.Report().PageCount(), 1);
  EXPECT_EQ(c.Report().PageCount(), 1);
  EXPECT_DOUBLE_EQ(a.Report().Margins.Top, 15);
  EXPECT_EQ(a.Report().Printer.Copies, 2);
  // Margins and copies go to the first report of the chain only; the second keeps its template
  // margin of 7.
  EXPECT_DOUBLE_EQ(b.Report().Margins.Top, 7);
  print::ImprimirRelatorios({});  // nothing to print: no preview, no error
}

TEST(TemplateFlows, DirectPrintErrorsReachTheCaller) {
  ZEVIrAZaReport cfg;
  cfg.MostraPreview = false;
  cfg.Impressora = "Nenhuma";
  TTestForm a(cfg, "UM"), b(cfg, "DOIS");
  EXPECT_EQ(MessageOf([&] { print::ImprimirRelatorios({&a, &b}); }), "Impressora não encontrada: Nenhuma");
  // The chain is undone even though printing ended in an exception, so the templates can be used
  // again one by one.
  EXPECT_EQ(a.Report().NextReport, nullptr);
  EXPECT_EQ(MessageOf([&] { print::ImprimirRelatorio(a); }), "Impressora não encontrada: Nenhuma");
}

TEST(TemplateFlows, RescalingFollowsTheNewScale) {
  ZEVIrAZaReport cfg;
  cfg.AlterarEscalaPadrao = true;
  // Twice the screen's resolution doubles the template: the band of 100 becomes 200. The second
  // call, with the option off, must neither double it again nor bring it back to 100.
  cfg.NovaEscala = 2 * rpt::ScreenPixelsPerInch();
  TTestForm form(cfg, "x");
  form.AjustarEscala();
  EXPECT_EQ(form.Report().Bands().front()->Height, 200);
  cfg.AlterarEscalaPadrao = false;
  form.AjustarEscala();
  EXPECT_EQ(form.Report().Bands().front()->Height, 200);
}

}  // namespace
