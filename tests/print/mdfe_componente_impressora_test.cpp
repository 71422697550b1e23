// The MDF-e component and the DAMDFE printer linked from the component's side:
// the manifests print through the component, read back with pdftotext.
#include "mdfe_print_support.h"

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dfe/util.h"
#include "platform/report/test_tools.h"
#include "platform/util/text/text.h"

using print_test::Contem;
using report_test::TempDir;

TEST(ComponenteEImpressoraMDFe, ManifestosImpressosPeloComponente) {
  TempDir dir;
  mdfe::TMDFe origem;
  print_test::ManifestoAutorizado(origem);
  mdfe::TVAZaMDFe comp;
  print_test::Carregar(comp, origem);
  auto& item = comp.Manifestos().Items(0);
  const std::string chave = item.NumID();

  auto d = std::make_unique<print::TVAZaMDFeDAMDFeRL>();
  d->MostraStatus = false;
  d->MostraPreview = false;
  d->SetPathPDF(dir.Str());
  comp.SetDAMDFE(d.get());
  EXPECT_EQ(d->VAZaMDFe(), &comp);

  std::string bytes;
  ASSERT_TRUE(item.ImprimirPDF(bytes));
  const std::string pdf = dir.Str() + "pela-stream.pdf";
  std::ofstream(pdf, std::ios::binary) << bytes;
  EXPECT_TRUE(Contem(report_test::PdfText(pdf), dfe::FormatarChaveAcesso(chave)));

  comp.Manifestos().ImprimirPDF();
  EXPECT_EQ(d->ArquivoPDF(), dir.Str() + chave + "-mdfe.pdf");

  // Unlinked from the printer's side, then linked again and the printer destroyed.
  d->SetVAZaMDFe(nullptr);
  EXPECT_EQ(comp.DAMDFE(), nullptr);
  d->SetVAZaMDFe(&comp);
  EXPECT_EQ(comp.DAMDFE(), d.get());
  d.reset();
  EXPECT_EQ(comp.DAMDFE(), nullptr);
}
