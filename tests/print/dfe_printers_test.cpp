/*
 * Checks how a printer and its component are linked, that the base printer classes refuse to
 * print, and how the PDF folder is built. A link can be made from either side, and both ends must
 * agree after linking, moving, clearing or destroying one of them. For the folder rule, the test
 * component supplies document data through Dados and records in LastCall what the printer asked of
 * it. PathPDF therefore has to run before LastCall is read.
 */
#include "print/dfe_printers.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/util/dates/datetime.h"
#include "test_component.h"

using print::TVAZaCTeDACTEClass;
using print::TVAZaMDFeDAMDFeClass;
using print_test::TTestComponent;
using Tipo = dfe::TDFeImpressoraLink::TTipoDFe;

namespace {

// Turns a call into the text of its exception so that it can be compared in one line. The fallback
// text matches no expected message, so a call that does not raise fails the comparison. Exceptions
// outside the EVAZaException family pass through and fail the test themselves.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::util::EVAZaException& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(PrinterLink, EitherSideLinksBoth) {
  TVAZaCTeDACTEClass printer;
  TTestComponent a, b;
  printer.SetVAZaCTE(&a);
  EXPECT_EQ(printer.VAZaCTE(), &a);
  EXPECT_EQ(a.GetImpressora(), &printer);
  // The component side moves the printer to itself; the old component lets go.
  b.SetImpressora(&printer);
  EXPECT_EQ(printer.VAZaCTE(), &b);
  EXPECT_EQ(a.GetImpressora(), nullptr);
  EXPECT_EQ(b.GetImpressora(), &printer);
  // Clearing the link from the printer's side must also clear the component's pointer.
  printer.SetVAZaCTE(nullptr);
  EXPECT_EQ(b.GetImpressora(), nullptr);
}

TEST(PrinterLink, WrongComponentClassIsRefusedAndTheLinkStays) {
  TVAZaCTeDACTEClass dacte;
  TVAZaMDFeDAMDFeClass damdfe;
  // One test class stands for both kinds of component; the type given here is what the printers
  // tell them apart by.
  TTestComponent cte(Tipo::tdCTe), mdfe(Tipo::tdMDFe);
  dacte.SetVAZaCTE(&cte);
  damdfe.SetVAZaMDFe(&mdfe);
  // Not a fiscal document component at all, yet it must be refused with the same message as one of
  // the wrong type.
  platform::util::TComponent plain;
  EXPECT_EQ(MessageOf([&] { dacte.SetVAZaCTE(&mdfe); }), "DACTE deve ser do tipo TVAZaCTE");
  EXPECT_EQ(MessageOf([&] { dacte.SetVAZaCTE(&plain); }), "DACTE deve ser do tipo TVAZaCTE");
  EXPECT_EQ(MessageOf([&] { damdfe.SetVAZaMDFe(&cte); }), "DAMDFe deve ser do tipo TVAZaMDFe");
  // The refusal has to come before the old link is dropped, otherwise the printer would be left
  // without a component.
  EXPECT_EQ(dacte.VAZaCTE(), &cte);
  EXPECT_EQ(damdfe.VAZaMDFe(), &mdfe);
  EXPECT_EQ(cte.GetImpressora(), &dacte);
}

TEST(PrinterLink, DestroyingEitherSideClearsTheOther) {
  {
    TVAZaCTeDACTEClass printer;
    // Held by a unique_ptr so that it can be destroyed while the printer is still alive.
    auto comp = std::make_unique<TTestComponent>();
    printer.SetVAZaCTE(comp.get());
    comp.reset();
    EXPECT_EQ(printer.VAZaCTE(), nullptr);
    // The printer keeps working without a component.
    EXPECT_EQ(printer.GetSeparadorPathPDF("/x/"), "/x/");
  }
  {
    TTestComponent comp(Tipo::tdMDFe);
    auto printer = std::make_unique<TVAZaMDFeDAMDFeClass>();
    comp.SetImpressora(printer.get());
    printer.reset();
    EXPECT_EQ(comp.GetImpressora(), nullptr);
  }
  {
    // Relinked printers do not hear from their old components any more.
    TVAZaCTeDACTEClass printer;
    auto a = std::make_unique<TTestComponent>();
    TTestComponent b;
    printer.SetVAZaCTE(a.get());
    printer.SetVAZaCTE(&b);
    // If the old component still told the printer of its end, the link to b would be cleared here.
    a.reset();
    EXPECT_EQ(printer.VAZaCTE(), &b);
  }
}

TEST(AbstractPrinters, EveryPrintOperationRaisesItsName) {
  TVAZaCTeDACTEClass c;
  TVAZaMDFeDAMDFeClass m;
  print::TMemoryStream s;
  // The texts are compared whole, including case: ImprimirDACTe raises "ImprimirDACTE", while
  // ImprimirDAMDFe keeps its own spelling. The file and stream overloads raise the same name.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { c.ImprimirDACTe(); }, "ImprimirDACTE"},
      {[&] { c.ImprimirDACTePDF(); }, "ImprimirDACTEPDF"},
      {[&] { c.ImprimirDACTePDF(&s); }, "ImprimirDACTEPDF"},
      {[&] { c.ImprimirEVENTO(); }, "ImprimirEVENTO"},
      {[&] { c.ImprimirEVENTOPDF(); }, "ImprimirEVENTOPDF"},
      {[&] { c.ImprimirEVENTOPDF(&s); }, "ImprimirEVENTOPDF"},
      {[&] { c.ImprimirINUTILIZACAO(); }, "ImprimirINUTILIZACAO"},
      {[&] { c.ImprimirINUTILIZACAOPDF(); }, "ImprimirINUTILIZACAOPDF"},
      {[&] { m.ImprimirDAMDFe(); }, "ImprimirDAMDFe"},
      {[&] { m.ImprimirDAMDFePDF(); }, "ImprimirDAMDFePDF"},
      {[&] { m.ImprimirDAMDFePDF(&s); }, "ImprimirDAMDFePDF"},
      {[&] { m.ImprimirEVENTO(); }, "ImprimirEVENTO"},
      {[&] { m.ImprimirEVENTOPDF(); }, "ImprimirEVENTOPDF"},
  };
  for (const auto& [call, name] : cases) EXPECT_EQ(MessageOf(call), name);
}

TEST(AbstractPrinters, Defaults) {
  TVAZaCTeDACTEClass c;
  TVAZaMDFeDAMDFeClass m;
  EXPECT_EQ(c.TamanhoPapel, dfe::TpcnTamanhoPapel::tpA4);
  EXPECT_EQ(c.TipoDACTE, dfe::TpcnTipoImpressao::tiSemGeracao);
  EXPECT_EQ(c.PosCanhoto, dfe::TPosRecibo::prCabecalho);
  EXPECT_EQ(c.PosCanhotoLayout, dfe::TPosReciboLayout::prlPadrao);
  EXPECT_EQ(m.ImprimeDadosExtras.size(), 2u);
  EXPECT_FALSE(m.Encerrado);
}

// The fixed date in March 2025 gives the folder "202503" when the emission date is used. The model
// name is "GTVe" for every model, so a path that shows it proves the name came from the component.
dfe::TDadosPathPDF Documento(int modelo, bool literal, bool emissao) {
  dfe::TDadosPathPDF d;
  d.Modelo = modelo;
  d.AdicionarLiteral = literal;
  d.EmissaoPath = emissao;
  d.NomeModeloDFe = "GTVe";
  d.dhEmi = platform::util::EncodeDateTime(2025, 3, 14, 10, 0, 0);
  d.CNPJ = "12345678000199";
  d.IE = "123456789";
  return d;
}

struct SepCase {
  const char* name;
  Tipo tipo;
  int modelo;
  bool literal;
  std::string expected;
};

// Found by googletest through the parameter's namespace, so it must stay beside SepCase. Failures
// then show the case name instead of raw bytes.
void PrintTo(const SepCase& c, std::ostream* os) { *os << c.name; }

class SeparatorRule : public ::testing::TestWithParam<SepCase> {};

TEST_P(SeparatorRule, LiteralFollowsTheModel) {
  const auto& k = GetParam();
  TTestComponent comp(k.tipo);
  comp.Dados = Documento(k.modelo, k.literal, true);
  TVAZaCTeDACTEClass dacte;
  TVAZaMDFeDAMDFeClass damdfe;
  // Both branches need one common type, hence the cast of the first to the shared base; the second
  // then converts by itself.
  print::ZEVIrAZaReport& printer = k.tipo == Tipo::tdCTe ? static_cast<print::ZEVIrAZaReport&>(dacte) : damdfe;
  if (k.tipo == Tipo::tdCTe) dacte.SetVAZaCTE(&comp);
  else damdfe.SetVAZaMDFe(&comp);
  printer.SetPathPDF("/pdfs");
  printer.UsaSeparadorPathPDF = true;
  EXPECT_EQ(printer.PathPDF(), k.expected);
  // Stops the test before the record is read if the component was never asked.
  ASSERT_TRUE(comp.LastCall);
  // The folder was set as "/pdfs", so the separator was added before the component received it.
  EXPECT_EQ(comp.LastCall->path, "/pdfs/");
  EXPECT_EQ(comp.LastCall->literal, comp.LastCall->modeloDescr);
  EXPECT_EQ(comp.LastCall->ie, "123456789");
}

// The first case reads as folder, CNPJ, year and month, then the literal. Model 64 gets no literal
// although the option is on, model 0 falls back to the component's name, and the MDF-e gets its
// literal even with the option off. The case names become test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorRule,
    ::testing::Values(SepCase{"CTe", Tipo::tdCTe, 57, true, "/pdfs/12345678000199/202503/CTe/"},
                      SepCase{"CTeOS", Tipo::tdCTe, 67, true, "/pdfs/12345678000199/202503/CTeOS/"},
                      SepCase{"ModelZeroTakesComponentName", Tipo::tdCTe, 0, true, "/pdfs/12345678000199/202503/GTVe/"},
                      SepCase{"GTVeHasNoLiteral", Tipo::tdCTe, 64, true, "/pdfs/12345678000199/202503/"},
                      SepCase{"LiteralOff", Tipo::tdCTe, 57, false, "/pdfs/12345678000199/202503/"},
                      SepCase{"MDFeAlways", Tipo::tdMDFe, 58, false, "/pdfs/12345678000199/202503/MDFe/"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(SeparatorRule, DateIsTodayUnlessTheConfigurationAsksForEmission) {
  TTestComponent comp(Tipo::tdMDFe);
  // The last argument turns the emission date off, so the 2025 date of the document must not reach
  // the component.
  comp.Dados = Documento(58, false, false);
  TVAZaMDFeDAMDFeClass damdfe;
  damdfe.SetVAZaMDFe(&comp);
  damdfe.UsaSeparadorPathPDF = true;
  damdfe.PathPDF();
  ASSERT_TRUE(comp.LastCall);
  // Only the days are compared, because the clock moves on between the two readings.
  EXPECT_EQ(platform::util::DateOf(comp.LastCall->data), platform::util::DateOf(platform::util::Now()));
}

TEST(SeparatorRule, NoLoadedDocumentKeepsThePlainFolder) {
  // No Dados are set, which stands for a component with nothing loaded. The separators are on, yet
  // the component must not be asked and only the closing slash is added.
  TTestComponent comp;
  TVAZaCTeDACTEClass dacte;
  dacte.SetVAZaCTE(&comp);
  dacte.SetPathPDF("/pdfs");
  dacte.UsaSeparadorPathPDF = true;
  EXPECT_EQ(dacte.PathPDF(), "/pdfs/");
  EXPECT_FALSE(comp.LastCall);
}

}  // namespace
