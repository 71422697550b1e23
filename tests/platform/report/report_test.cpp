// The report engine checked from outside: PDFs read by pdfinfo, pdftotext,
// pdfimages and zbarimg.
#include <cstdlib>
#include <ostream>
#include <string>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/report/lsan_suppressions.h"

#include "platform/report/preview_tools.h"
#include "platform/report/test_tools.h"
#include <QToolBar>
#include "sample_report.h"
#include "platform/report/report.h"

using namespace platform::report;

using report_test::TempDir;

namespace {

class ReportTest : public ::testing::Test {
protected:
  // The format serves both as file extension and as the name of Qt's image writer, so "png" and
  // "jpg" each give a matching file.
  std::string Logo(const char* format) {
    QImage img(188, 124, QImage::Format_RGB32);
    img.fill(QColor(20, 60, 160));
    const std::string path = dir.File(std::string("logo.") + format);
    img.save(QString::fromStdString(path), format);
    return path;
  }
  TempDir dir;
};

struct LogoCase { const char* format; };
// GoogleTest finds this overload by the parameter's type and prints the format instead of the
// bytes of the struct.
void PrintTo(const LogoCase& c, std::ostream* os) { *os << c.format; }
class SampleExport : public ReportTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(SampleExport, TwoA4PagesWithTextSymbolsAndLogo) {
  TReport r;
  report_test::BuildSample(r, Logo(GetParam().format));
  TPDFFilter f;
  f.FileName = dir.File("sample.pdf");
  f.FilterPages(r);

  const std::string info = report_test::PdfInfo(f.FileName);
  // The run of blanks is pdfinfo's own column layout, so this search and the similar ones below
  // match it exactly.
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

  const std::string p1 = report_test::PdfText(f.FileName, 1), p2 = report_test::PdfText(f.FileName, 2);
  EXPECT_NE(p1.find("DACTE Conhecimento de Transporte Eletrônico"), std::string::npos) << p1;
  EXPECT_NE(p1.find("FOLHA 01/02"), std::string::npos);
  // The line break keeps "Linha 1" from being satisfied by "Linha 10" and its neighbours.
  EXPECT_NE(p1.find("Linha 1\n"), std::string::npos);
  EXPECT_NE(p2.find("FOLHA 02/02"), std::string::npos);
  EXPECT_NE(p2.find("Linha 60"), std::string::npos);
  EXPECT_NE(p2.find("Fim do relatório de teste"), std::string::npos);
  EXPECT_EQ(p1.find("Fim do relatório"), std::string::npos);

  // The symbols are read back from the finished PDF, so this covers the encoding as well as the
  // drawing. The prefix in front of each value is the symbology the reader recognised.
  const std::string symbols = report_test::DecodeSymbols(f.FileName, dir.Str());
  EXPECT_NE(symbols.find("CODE-128:" + report_test::kKey), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("I2/5:" + report_test::kI25), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("QR-Code:" + report_test::kQR), std::string::npos) << symbols;

  // The logo prints in the header of both pages.
  const std::string images = report_test::Run("pdfimages -list '" + f.FileName + "'");
  // pdfimages starts each row with the page number, so a row beginning with 1 and one beginning
  // with 2 mean an image on each page.
  EXPECT_NE(images.find("\n   1 "), std::string::npos) << images;
  EXPECT_NE(images.find("\n   2 "), std::string::npos) << images;
}

INSTANTIATE_TEST_SUITE_P(Logos, SampleExport, ::testing::Values(LogoCase{"png"}, LogoCase{"jpg"}),
                         [](const auto& i) { return std::string(i.param.format); });

TEST_F(ReportTest, DocumentInformationCarriesTitleAndKeywords) {
  TReport r;
  r.AddBand(TBandType::btDetail, 20).AddLabel(0, 0, 200, 16, "corpo");
  TPDFFilter f;
  f.FileName = dir.File("info.pdf");
  f.DocumentInfo.Title = "DACTE - Conhecimento nº 000.001.234";
  f.DocumentInfo.Keywords = "Número:000.001.234; Data de emissão: 01/02/2026";
  f.DocumentInfo.Creator = "Dunel";
  f.FilterPages(r);
  const std::string info = report_test::PdfInfo(f.FileName);
  EXPECT_NE(info.find("Title:           DACTE - Conhecimento nº 000.001.234"), std::string::npos) << info;
  EXPECT_NE(info.find("Keywords:        Número:000.001.234; Data de emissão: 01/02/2026"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Dunel"), std::string::npos) << info;
}

// A PDF page of a few lines in a family, drawn straight through Qt the way the
// engine draws (unhinted outlines at 1200 dpi).
std::string LinesPdf(const QString& family, bool bold, bool italic) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter w(&buffer);
  // Drawing units are now 1/1200 inch: the first text starts 300 units, a quarter of an inch, from
  // the left of the drawing area. The font size is in points and does not depend on this.
  w.setResolution(1200);
  w.setPageSize(QPageSize(QPageSize::A5));
  QPainter p(&w);
  QFont f(family);
  f.setPointSizeF(9);
  f.setBold(bold);
  f.setItalic(italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::ForceOutline);
  p.setFont(f);
  p.drawText(QPointF(300, 600), QStringLiteral("DACTE Nº 000.001 — AÇÃO ÉÍÓÚ àâêôõç 0123456789"));
  p.drawText(QPointF(300, 1000), QStringLiteral("Razão social: Transportes & Cia; R$ 1.234,56 (§ 2º) @#%*"));
  // Ending the painter finishes the PDF in the buffer; bytes read before this would be an
  // incomplete file.
  p.end();
  return bytes.toStdString();
}

// Each of the three families is drawn in four styles, once under the engine's name and once under
// the installed one. Text and rendered pixels must then agree.
TEST_F(ReportTest, PrintFontsDrawExactlyLikeTheInstalledFiles) {
  EnsureApplication();
  // The engine's copies of the fonts go by names of their own; the names of
  // the files on the system still reach the files themselves.
  struct Caso { const char* layoutName; const char* installed; };
  for (const Caso& c : {Caso{"Arial", "Liberation Sans"}, Caso{"Times New Roman", "Liberation Serif"},
                        Caso{"Courier New", "Liberation Mono"}})
    for (int style = 0; style < 4; ++style) {
      // The two low bits of style give regular, bold, italic and bold italic for 0 to 3.
      const bool bold = style & 1, italic = style & 2;
      SCOPED_TRACE(std::string(c.layoutName) + (bold ? " bold" : "") + (italic ? " italic" : ""));
      const QString own = QString::fromStdString(FontFamily(c.layoutName));
      // If both names were the same, the comparison would set a font against itself and prove
      // nothing.
      ASSERT_NE(own, QString::fromUtf8(c.installed));
      const std::string a = dir.File("own.pdf"), b = dir.File("installed.pdf");
      // The temporary stream is closed at the end of the statement, so the file is complete when
      // the tools open it.
      std::ofstream(a, std::ios::binary) << LinesPdf(own, bold, italic);
      std::ofstream(b, std::ios::binary) << LinesPdf(QString::fromUtf8(c.installed), bold, italic);
      const std::string fontsA = report_test::Run("pdffonts '" + a + "'");
      // The engine's own family name must stay out of the font names listed for the PDF.
      EXPECT_EQ(fontsA.find("Dunel"), std::string::npos) << fontsA;
      EXPECT_EQ(report_test::PdfText(a), report_test::PdfText(b));
      // Without an output name pdftoppm writes the image to standard output, which Run returns.
      const std::string pageA = report_test::Run("pdftoppm -r 200 -gray '" + a + "'");
      const std::string pageB = report_test::Run("pdftoppm -r 200 -gray '" + b + "'");
      // Two failed renderings would both be empty and so equal; the size check rules that out.
      ASSERT_GT(pageA.size(), 1000u);
      // Compared as a bool so that a failure prints the message and not two whole images.
      EXPECT_TRUE(pageA == pageB) << "the pages render differently";
    }
}

// Second report of a chain: an A5 landscape sheet of its own numbering.
void BuildA5(TReport& r) {
  r.SetPaper(TPaperSize::fpA5Landscape);
  auto& b = r.AddBand(TBandType::btHeader, 30);
  b.AddLabel(0, 0, 300, 16, "Segundo documento");
  auto& s = b.AddSystemInfo(400, 0, 120, 16);
  s.Text = "FOLHA ";
  // Two digits pad both numbers, so the only page of this sheet reads "FOLHA 01/01".
  s.Digits = 2;
}

TEST_F(ReportTest, ChainedReportsShareOneJobAndNumberTheirOwnPages) {
  TReport a, b;
  report_test::BuildSample(a, "");
  BuildA5(b);
  // The chain holds a plain pointer, so b has to live as long as a is prepared or exported.
  a.NextReport = &b;
  // Prepare on the first report lays out the whole chain and returns its total, 2 + 1, while
  // PageCount stays with each report's own pages.
  EXPECT_EQ(a.Prepare(), 3);
  EXPECT_EQ(a.PageCount(), 2);
  EXPECT_EQ(b.PageCount(), 1);

  TPDFFilter f;
  f.FileName = dir.File("chain.pdf");
  f.FilterPages(a);
  EXPECT_NE(report_test::PdfInfo(f.FileName).find("Pages:           3"), std::string::npos);
  // A5 landscape, 210 x 148 mm, is 595 x 420 points, so the third page kept its own paper after
  // two A4 pages.
  EXPECT_NE(report_test::PdfInfo(f.FileName, "-f 3 -l 3").find("595 x 420 pts"), std::string::npos)
      << report_test::PdfInfo(f.FileName, "-f 3 -l 3");
  const std::string p3 = report_test::PdfText(f.FileName, 3);
  EXPECT_NE(p3.find("Segundo documento"), std::string::npos);
  EXPECT_NE(p3.find("FOLHA 01/01"), std::string::npos);
}

TEST_F(ReportTest, PreviewShowsTheWholeChainAndOffersTheSaveFilter) {
  TReport a, b;
  report_test::BuildSample(a, "");
  BuildA5(b);
  a.NextReport = &b;
  a.Title = "CT-e: 000.001.234";
  TPDFFilter save;
  // Stays at -1 when the check never runs, so a preview that was not shown fails below.
  int pages = -1;
  QString title, lastAction;
  // Has to be arranged before Preview, which returns only once the dialog is closed. The lambda
  // may capture locals by reference because it runs while Preview is still on the stack.
  report_test::CloseNextPreview([&](QPrintPreviewDialog& dlg) {
    pages = report_test::PreviewPages(dlg);
    title = dlg.windowTitle();
    // The save action is expected at the end of the toolbar, so back() finds it.
    if (auto* bar = dlg.findChild<QToolBar*>()) lastAction = bar->actions().back()->text();
  });
  a.Preview(&save);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(title.toStdString(), "CT-e: 000.001.234");
  EXPECT_EQ(lastAction.toStdString(), "Salvar Documento PDF");
}

TEST_F(ReportTest, PrintingOnAPrinterThatIsNotInstalledRaises) {
  TReport r;
  r.AddBand(TBandType::btDetail, 20).AddLabel(0, 0, 100, 16, "x");
  r.Printer.PrinterName = "Impressora que não existe";
  try {
    r.Print();
    // Reached only when Print returns normally, which must count as a failure too.
    FAIL() << "printed";
  } catch (const EReportError& e) {
    EXPECT_STREQ(e.what(), "Impressora não encontrada: Impressora que não existe");
  }
}

TEST_F(ReportTest, StreamOfAChainIsOnePdf) {
  TReport a, b;
  report_test::BuildSample(a, "");
  BuildA5(b);
  a.NextReport = &b;
  TMemoryStream stream;
  TPDFFilter f;
  f.FilterPages(a, stream);
  const std::string path = dir.File("stream.pdf");
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  std::fwrite(stream.Data().data(), 1, stream.Size(), out);
  // Closed before pdfinfo runs, since buffered bytes might otherwise still be missing from the
  // file.
  std::fclose(out);
  int status = 0;
  const std::string info = report_test::Run("pdfinfo '" + path + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  // rfind looks from the end, so position 0 means that the last header found is also the first;
  // two PDFs glued together would give a later position.
  EXPECT_EQ(stream.Data().rfind("%PDF-"), 0u);  // one header, at the start
}

TEST_F(ReportTest, BandsPrintWhereTheirKindsSay) {
  TReport r;
  r.AddBand(TBandType::btTitle, 20).AddLabel(0, 0, 200, 16, "TITULO");
  r.AddBand(TBandType::btHeader, 20).AddLabel(0, 0, 200, 16, "CABECALHO");
  r.AddBand(TBandType::btColumnHeader, 20).AddLabel(0, 0, 200, 16, "COLUNAS");
  r.AddBand(TBandType::btFooter, 20).AddLabel(0, 0, 200, 16, "RODAPE");
  r.AddBand(TBandType::btColumnFooter, 20).AddLabel(0, 0, 200, 16, "FIMCOLUNAS");
  auto& det = r.AddBand(TBandType::btDetail, 20);
  auto& cell = det.AddLabel(0, 0, 200, 16);
  // The caption is set just before each printing, so the one label shows 1 to 5 in turn.
  det.BeforePrint = [&](TBand&, bool&) { cell.Caption = "Linha " + std::to_string(r.RecordNumber()); };
  // The break comes after record 3 has printed, which puts records 1 to 3 on the first page and 4
  // and 5 on the second.
  det.AfterPrint = [&](TBand&) {
    if (r.RecordNumber() == 3) r.NewPage();
  };
  auto& hidden = r.AddBand(TBandType::btDetail, 20);
  hidden.AddLabel(0, 0, 200, 16, "OCULTO");
  // Clearing printIt skips the band for that record. The band below is switched off through
  // Enabled instead, and neither text may appear.
  hidden.BeforePrint = [](TBand&, bool& printIt) { printIt = false; };
  auto& disabled = r.AddBand(TBandType::btDetail, 20);
  disabled.AddLabel(0, 0, 200, 16, "DESLIGADO");
  disabled.Enabled = false;
  r.AddBand(TBandType::btSummary, 20).AddLabel(0, 0, 200, 16, "RESUMO");
  // Asked with the record number: 1 to 5 answer true, and the false for 6 ends the data.
  r.OnNeedData = [](TReport&, int rec) { return rec <= 5; };

  TPDFFilter f;
  f.FileName = dir.File("bands.pdf");
  f.FilterPages(r);
  ASSERT_EQ(r.PageCount(), 2);
  const std::string p1 = report_test::PdfText(f.FileName, 1), p2 = report_test::PdfText(f.FileName, 2);
  for (const char* every : {"CABECALHO", "COLUNAS", "RODAPE", "FIMCOLUNAS"}) {
    EXPECT_NE(p1.find(every), std::string::npos) << every;
    EXPECT_NE(p2.find(every), std::string::npos) << every;
  }
  EXPECT_NE(p1.find("TITULO"), std::string::npos);
  // The title belongs to the first page only, just as the summary below must appear on the last
  // page only.
  EXPECT_EQ(p2.find("TITULO"), std::string::npos);
  EXPECT_NE(p1.find("Linha 3"), std::string::npos);
  EXPECT_EQ(p1.find("Linha 4"), std::string::npos);
  EXPECT_NE(p2.find("Linha 4"), std::string::npos);
  EXPECT_EQ(p1.find("RESUMO"), std::string::npos);
  EXPECT_NE(p2.find("RESUMO"), std::string::npos);
  for (const std::string& p : {p1, p2}) {
    EXPECT_EQ(p.find("OCULTO"), std::string::npos);
    EXPECT_EQ(p.find("DESLIGADO"), std::string::npos);
  }
  // Header on top, page footer on the bottom of the text of each page.
  EXPECT_LT(p1.find("CABECALHO"), p1.find("Linha 1"));
  EXPECT_GT(p1.find("RODAPE"), p1.find("FIMCOLUNAS"));
}

TEST_F(ReportTest, OverflowingRecordsMoveToANewPage) {
  TReport r;
  r.SetPaper(TPaperSize::fpA5Landscape);
  auto& det = r.AddBand(TBandType::btDetail, 100);
  det.AddLabel(0, 0, 100, 16, "x");
  // Ten records at four bands a page fill 4 + 4 + 2, hence the three pages expected below.
  r.OnNeedData = [](TReport&, int rec) { return rec <= 10; };
  // 148 mm less 20 mm of margins hold four bands of 100 pixels.
  EXPECT_EQ(r.Prepare(), 3);
}

TEST_F(ReportTest, AutoSizeMemoGrowsItsBandAndChildFollows) {
  TReport r;
  auto& band = r.AddBand(TBandType::btDetail, 20);
  band.AutoSize = true;
  // Starts at 12 high, far too little for ten lines, so the band can hold them only if memo and
  // band both grow.
  auto& memo = band.AddMemo(0, 0, 300, 12);
  memo.AutoSize = true;
  for (int i = 0; i < 10; ++i) memo.Add("linha " + std::to_string(i));
  auto& child = band.AddChild(20);
  child.AddLabel(0, 0, 200, 16, "FILHA");
  r.Prepare();
  // Preparing writes the grown height back into the memo: more than 9 for each of the ten lines,
  // and equal to what it measures for its text.
  EXPECT_GT(memo.Height, 10 * 9);
  EXPECT_EQ(memo.Height, memo.MeasuredHeight());

  TPDFFilter f;
  f.FileName = dir.File("memo.pdf");
  f.FilterPages(r);
  const std::string t = report_test::PdfText(f.FileName);
  // The child must come after the last memo line, so it follows the grown band and not the 20 the
  // band was declared with.
  EXPECT_LT(t.find("linha 9"), t.find("FILHA")) << t;
}

TEST_F(ReportTest, DataABarcodeCannotHoldRaises) {
  TReport r;
  // Interleaved 2 of 5 encodes digits only. Assigning the bad caption is accepted here; the error
  // comes from Prepare, before any output is made.
  r.AddBand(TBandType::btDetail, 50).AddBarcode(0, 0, 200, 40, TBarcodeType::bcInterleaved2of5).Caption = "12AB";
  EXPECT_THROW(r.Prepare(), EReportError);
}

TEST_F(ReportTest, MissingFileNameAndUnreadablePictures) {
  TReport r;
  TPDFFilter f;
  // No FileName was set, so this form of FilterPages has nowhere to write and must raise.
  EXPECT_THROW(f.FilterPages(r), EReportError);
  TRLImage img;
  // Pictures that cannot be read are reported by the return value, unlike the missing file name,
  // and leave the image empty.
  EXPECT_FALSE(img.LoadFromFile(dir.File("nada.png")));
  EXPECT_FALSE(img.LoadFromData("isto não é uma imagem"));
  EXPECT_TRUE(img.Empty());
}

TEST_F(ReportTest, ScaleByScalesBandsControlsAndFonts) {
  TReport r;
  auto& b = r.AddBand(TBandType::btDetail, 100);
  auto& l = b.AddLabel(10, 20, 200, 40, "x");
  l.Font.Size = 10;
  // The factor is 120 / 96 = 1.25: the height goes from 100 to 125 and the width from 200 to 250.
  // Positions are whole numbers and get rounded, while the font size keeps its fraction, 10 to
  // 12.5.
  r.ScaleBy(120, 96);
  EXPECT_EQ(b.Height, 125);
  EXPECT_EQ(l.Left, 13);  // 12.5 rounds away from zero
  EXPECT_EQ(l.Width, 250);
  EXPECT_DOUBLE_EQ(l.Font.Size, 12.5);
}

}  // namespace

// The platform has to be chosen before the first test creates the Qt application, because Qt reads
// the variable at that point.
int main(int argc, char** argv) {
  // Exports run headless; no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
