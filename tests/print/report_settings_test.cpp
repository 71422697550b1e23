/*
 * Checks the rules by which the printers' settings accept, correct or ignore what is written to
 * them, and how they turn numbers into printed text. Most tests start from a fresh object, write
 * through the setters and read back through the getters, because the two often differ: blanks are
 * trimmed, a file name is split from its folder, and out-of-range values are ignored or clamped.
 * Path and formatting rules are tables of small functions run by one test body each. The remaining
 * tests follow names through a whole run, where the order of the calls matters.
 */
#include "print/report_settings.h"

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/report/test_tools.h"
#include "platform/util/files/files.h"

using print::ZEVIrAZaReport;

namespace {

// What PathPDF returns while no folder has been set, outside the design state.
const std::string kPadrao = platform::util::ApplicationPath() + "pdf/";

// apply performs the writes of a case, in order, on a fresh settings object; path and nome are
// what the getters must return afterwards.
struct PathCase {
  const char* name;
  std::function<void(ZEVIrAZaReport&)> apply;
  std::string path, nome;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathRules, FolderAndNameFollowTheWriteRules) {
  ZEVIrAZaReport r;
  GetParam().apply(r);
  EXPECT_EQ(r.PathPDF(), GetParam().path);
  EXPECT_EQ(r.NomeDocumento(), GetParam().nome);
}

// Folder and name can each be set through either setter: "/docs/nota.pdf" given as the folder also
// sets the name, and "/out/abc.txt" given as the name also sets the folder. A name gets ".pdf"
// only when it has no extension, so "abc.txt" stays. In the design state the stored value is shown
// as it is, here empty, without the default folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathRules,
    ::testing::Values(
        PathCase{"Empty", [](ZEVIrAZaReport&) {}, kPadrao, ""},
        PathCase{"Blanks", [](ZEVIrAZaReport& r) { r.SetPathPDF("   "); }, kPadrao, ""},
        PathCase{"FolderGetsSeparator", [](ZEVIrAZaReport& r) { r.SetPathPDF(" /docs/pdfs "); }, "/docs/pdfs/", ""},
        PathCase{"FullFileNameSplits", [](ZEVIrAZaReport& r) { r.SetPathPDF("/docs/nota.pdf"); }, "/docs/", "nota.pdf"},
        PathCase{"NameGetsPdf", [](ZEVIrAZaReport& r) { r.SetNomeDocumento("abc"); }, kPadrao, "abc.pdf"},
        PathCase{"NameWithFolder", [](ZEVIrAZaReport& r) { r.SetNomeDocumento("/out/abc.txt"); }, "/out/", "abc.txt"},
        PathCase{"EmptyPathKeepsEarlier",
                 [](ZEVIrAZaReport& r) {
                   r.SetPathPDF("/a/");
                   // Writing an empty folder is ignored; it does not reset the path to the
                   // default.
                   r.SetPathPDF("");
                 },
                 "/a/", ""},
        PathCase{"EmptyNameKeepsEarlier",
                 [](ZEVIrAZaReport& r) {
                   r.SetNomeDocumento("x");
                   r.SetNomeDocumento("");
                 },
                 kPadrao, "x.pdf"},
        PathCase{"DesignStateReadsStoredValue",
                 [](ZEVIrAZaReport& r) { r.SetDesigning(true); }, "", ""},
        PathCase{"SeparatorWithoutComponent",
                 [](ZEVIrAZaReport& r) {
                   r.SetPathPDF("/p");
                   // With no component linked, the option adds nothing to the folder beyond its
                   // closing separator.
                   r.UsaSeparadorPathPDF = true;
                 },
                 "/p/", ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ReportSettings, PdfFileNameUsesNameOrDefaultInsideTheFolder) {
  ZEVIrAZaReport r;
  r.SetPathPDF("/pdfs/");
  // No document name has been set yet, so the default passed in is used.
  EXPECT_EQ(r.NomeArquivoPDF("3526-cte.pdf"), "/pdfs/3526-cte.pdf");
  // A default name that tried to climb out stays in the folder.
  EXPECT_EQ(r.NomeArquivoPDF("../../etc/x-cte.pdf"), "/pdfs/.._.._etc_x-cte.pdf");
  // From here on the chosen name replaces whatever default the caller passes.
  r.SetNomeDocumento("escolhido");
  EXPECT_EQ(r.NomeArquivoPDF("3526-cte.pdf"), "/pdfs/escolhido.pdf");
}

TEST(ReportSettings, OneRunNeverReusesAPdfName) {
  ZEVIrAZaReport r;
  r.SetPathPDF("/pdfs/");
  // Keeps the names already given out during one run. A repeated name gets a number before its
  // extension, counting from 2, so a later document does not overwrite an earlier PDF.
  print::TArquivosPDFExecucao run;
  EXPECT_EQ(run.Proximo(r, "1-cte.pdf"), "/pdfs/1-cte.pdf");
  EXPECT_EQ(run.Proximo(r, "2-cte.pdf"), "/pdfs/2-cte.pdf");
  EXPECT_EQ(run.Proximo(r, "1-cte.pdf"), "/pdfs/1-cte-2.pdf");
  r.SetNomeDocumento("nota");
  // A new run starts with an empty memory, so "nota.pdf" is free again. With a chosen name all
  // three defaults lead to the same file, and only the counter separates them.
  print::TArquivosPDFExecucao named;
  EXPECT_EQ(named.Proximo(r, "1-cte.pdf"), "/pdfs/nota.pdf");
  EXPECT_EQ(named.Proximo(r, "2-cte.pdf"), "/pdfs/nota-2.pdf");
  EXPECT_EQ(named.Proximo(r, "3-cte.pdf"), "/pdfs/nota-3.pdf");
}

TEST(ReportSettings, DefaultsAndCopies) {
  ZEVIrAZaReport r;
  EXPECT_EQ(r.NumCopias(), 1);
  EXPECT_TRUE(r.MostraPreview);
  EXPECT_FALSE(r.MostraSetup);
  EXPECT_TRUE(r.MostraStatus);
  EXPECT_EQ(r.NovaEscala, 96);
  // rfind with position 0 tests the beginning of the text alone; what follows the prefix is left
  // open.
  EXPECT_EQ(r.Sistema.rfind("Projeto VAZa - ", 0), 0u);
  EXPECT_EQ(r.CasasDecimais().Name, "CasasDecimais");
  EXPECT_EQ(r.ExpandeLogoMarcaConfig().Name, "ExpandeLogoMarcaConfig");
  EXPECT_TRUE(r.ExpandeLogoMarcaConfig().Esticar);
  r.SetNumCopias(3);
  // A negative count is ignored and the 3 stays, whereas 0 is accepted: it is a meaningful value,
  // with which AjustarReport leaves the printer settings untouched.
  r.SetNumCopias(-1);
  EXPECT_EQ(r.NumCopias(), 3);
  r.SetNumCopias(0);
  EXPECT_EQ(r.NumCopias(), 0);
}

TEST(ReportSettings, MarginsIgnoreZeroOnlyInDesignState) {
  ZEVIrAZaReport r;
  EXPECT_DOUBLE_EQ(r.MargemInferior(), 8.0);
  EXPECT_DOUBLE_EQ(r.MargemSuperior(), 8.0);
  EXPECT_DOUBLE_EQ(r.MargemEsquerda(), 6.0);
  EXPECT_DOUBLE_EQ(r.MargemDireita(), 5.1);
  r.SetDesigning(true);
  // In the design state a zero is dropped and the default of 8 stays, while other values such as
  // 3.5 are taken. Outside it a zero is a real margin and is stored.
  r.SetMargemSuperior(0);
  r.SetMargemDireita(3.5);
  EXPECT_DOUBLE_EQ(r.MargemSuperior(), 8.0);
  EXPECT_DOUBLE_EQ(r.MargemDireita(), 3.5);
  r.SetDesigning(false);
  r.SetMargemSuperior(0);
  r.SetMargemInferior(0);
  r.SetMargemEsquerda(0);
  EXPECT_DOUBLE_EQ(r.MargemSuperior(), 0.0);
  EXPECT_DOUBLE_EQ(r.MargemInferior(), 0.0);
  EXPECT_DOUBLE_EQ(r.MargemEsquerda(), 0.0);
}

TEST(ReportSettings, DecimalPlacesAreClamped) {
  print::TCasasDecimais c;
  // Setter and getter are held as functions so that one loop can run every property. All rows
  // share the object c, but each reads back right after its own write, so their order does not
  // matter.
  struct Case { std::function<void(int)> set; std::function<int()> get; int in, out; };
  const Case cases[] = {
      {[&](int v) { c.SetqCom(v); }, [&] { return c.qCom(); }, 7, 4},
      {[&](int v) { c.SetqCom(v); }, [&] { return c.qCom(); }, -1, 0},
      {[&](int v) { c.SetvUnCom(v); }, [&] { return c.vUnCom(); }, 15, 10},
      {[&](int v) { c.SetvUnCom(v); }, [&] { return c.vUnCom(); }, 6, 6},
      {[&](int v) { c.SetAliquota(v); }, [&] { return c.Aliquota(); }, -2, 0},
      {[&](int v) { c.SetAliquota(v); }, [&] { return c.Aliquota(); }, 3, 3},
  };
  // Values are pulled to the nearest limit, not rejected: 7 becomes 4 for qCom, 15 becomes 10 for
  // vUnCom, and negatives become 0.
  for (const auto& k : cases) {
    k.set(k.in);
    EXPECT_EQ(k.get(), k.out) << k.in;
  }
}

// setup changes the settings before run formats a number with them. The rows for FormatarMascara
// ignore the settings, as it is a free function.
struct FormatCase {
  const char* name;
  std::function<void(ZEVIrAZaReport&)> setup;
  std::function<std::string(const ZEVIrAZaReport&)> run;
  std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Formatters : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatters, UseCommaDecimalsAndDotThousands) {
  ZEVIrAZaReport r;
  GetParam().setup(r);
  EXPECT_EQ(GetParam().run(r), GetParam().expected);
}

const auto kNone = [](ZEVIrAZaReport&) {};

// Masks are written with a comma for thousands and a dot for decimals, and the output swaps them:
// 1234 under "000,000,000" gives "000.001.234". The flag of FormatarQuantidade forces the
// decimals, so 3 prints as "3,00" instead of "3". Without it 1234.5 still gets two decimals, while
// -1.5 comes out plain as "-1,5". With no decimals 1234.7 is rounded to "1235", without a
// thousands separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formatters,
    ::testing::Values(
        FormatCase{"WholeQuantityGeneral", kNone, [](auto& r) { return r.FormatarQuantidade(3, false); }, "3"},
        FormatCase{"WholeQuantityForced", kNone, [](auto& r) { return r.FormatarQuantidade(3, true); }, "3,00"},
        FormatCase{"FractionGrouped", kNone, [](auto& r) { return r.FormatarQuantidade(1234.5, false); }, "1.234,50"},
        FormatCase{"NegativeFractionGeneral", kNone, [](auto& r) { return r.FormatarQuantidade(-1.5, false); }, "-1,5"},
        FormatCase{"NegativeForced", kNone, [](auto& r) { return r.FormatarQuantidade(-1234.5, true); }, "-1.234,50"},
        FormatCase{"NoDecimalsMask", [](auto& r) { r.CasasDecimais().SetqCom(0); },
                   [](auto& r) { return r.FormatarQuantidade(1234.7, false); }, "1235"},
        FormatCase{"QuantityMaskString",
                   [](auto& r) {
                     // With tdetMascara the decimals come from the mask text: three zeros after
                     // the dot turn 1234.5 into "1.234,500".
                     r.CasasDecimais().Formato = dfe::TDetFormato::tdetMascara;
                     r.CasasDecimais().MaskqCom = ",0.000";
                   },
                   [](auto& r) { return r.FormatarQuantidade(1234.5, false); }, "1.234,500"},
        FormatCase{"UnitValueDecimals", [](auto& r) { r.CasasDecimais().SetvUnCom(3); },
                   [](auto& r) { return r.FormatarValorUnitario(1234567.891); }, "1.234.567,891"},
        FormatCase{"UnitValueAlwaysMasked", kNone, [](auto& r) { return r.FormatarValorUnitario(5); }, "5,00"},
        FormatCase{"Rate", kNone, [](auto& r) { return r.FormatarAliquota(12); }, "12,00"},
        FormatCase{"RateMaskString",
                   [](auto& r) {
                     r.CasasDecimais().Formato = dfe::TDetFormato::tdetMascara;
                     r.CasasDecimais().MaskAliquota = "0.0000";
                   },
                   [](auto& r) { return r.FormatarAliquota(17.5); }, "17,5000"},
        FormatCase{"DocumentNumberMask", kNone, [](auto&) { return print::FormatarMascara(1234, "000,000,000"); },
                   "000.001.234"},
        FormatCase{"OptionalDecimals", kNone, [](auto&) { return print::FormatarMascara(1500.25, "#,##0.0###"); },
                   "1.500,25"},
        FormatCase{"WeightMask", kNone, [](auto&) { return print::FormatarMascara(1500, ",#0.0000"); },
                   "1.500,0000"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The printers' side of ArquivoPDF.
class TExportingPrinter : public ZEVIrAZaReport {
public:
  using ZEVIrAZaReport::AdicionarArquivoPDF;
  using ZEVIrAZaReport::SetArquivoPDF;
};

TEST(ReportSettings, SeveralPdfsOfOneCallAreListedOnePerLine) {
  TExportingPrinter p;
  EXPECT_EQ(p.ArquivoPDF(), "");
  p.AdicionarArquivoPDF("/pdfs/1-procEventoCTe.pdf");
  p.AdicionarArquivoPDF("/pdfs/2-procEventoCTe.pdf");
  EXPECT_EQ(p.ArquivoPDF(), "/pdfs/1-procEventoCTe.pdf\r\n/pdfs/2-procEventoCTe.pdf");
  // Setting an empty value clears the whole list, so the files of one call need not pile up on
  // those of the call before.
  p.SetArquivoPDF("");
  EXPECT_EQ(p.ArquivoPDF(), "");
}

}  // namespace
