// The CT-e printer called with no document by the CT-e component and its
// list: it prints what the component holds. pdftotext reads the files.
#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/model/document.h"
#include "print/dacte.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/report/test_tools.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"

namespace util = platform::util;
using report_test::TempDir;

namespace {

// Builds a 44-digit key from 25 fixed digits, the number padded to nine, and a fixed tail of ten.
// Chave(1234) holds 000001234 and Chave(1235) holds 000001235; nothing else tells two keys apart.
std::string Chave(int nCT) {
  return "3526121234567800019557001" + util::IntToStrZero(nCT, 9) + "1000012345";
}

// Uses nCT for both the Id and ide.nCT, so the file name and the number printed on the page can be
// checked against the same value.
void Documento(cte::Conhecimento& item, int nCT) {
  cte::TCTe& c = item.CTe();
  c.infCTe.Id = "CTe" + Chave(nCT);
  c.infCTe.versao = 4.00;
  c.ide.modelo = 57;
  c.ide.serie = 1;
  c.ide.nCT = nCT;
  c.ide.dhEmi = util::EncodeDateTime(2026, 12, 16, 10, 30, 0);
  c.emit.xNome = "TRANSPORTES HALVORIN LTDA";
  c.emit.CNPJ = "12345678000195";
  c.rem.xNome = "REMETENTE INDUSTRIA SA";
  c.dest.xNome = "DESTINATARIO COMERCIO ME";
}

// Members are destroyed in reverse order, so dir outlives the printer that writes into it. The
// component receives the printer's address, which is why the fixture owns both.
struct ComponenteImpressor : ::testing::Test {
  void SetUp() override {
    dacte.MostraStatus = false;
    dacte.SetPathPDF(dir.Str());
    comp.SetDACTE(&dacte);
  }
  TempDir dir;
  cte::TVAZaCTe comp;
  print::TVAZaCTeDACTeRL dacte;
};

TEST_F(ComponenteImpressor, PDFDaListaUmArquivoPorDocumento) {
  // SetDACTE links both ways: the printer must also know its component, since it is later asked to
  // print without being given a document.
  EXPECT_EQ(dacte.VAZaCTE(), &comp);
  Documento(comp.Conhecimentos().Add(), 1234);
  Documento(comp.Conhecimentos().Add(), 1235);
  comp.Conhecimentos().ImprimirPDF();
  for (int i = 0; i < 2; ++i) {
    const auto& item = comp.Conhecimentos().Items(i);
    // Stops the test here if no path was recorded, before the name and the file are examined.
    ASSERT_FALSE(item.NomeArqPDF.empty());
    EXPECT_EQ(util::ExtractFileName(item.NomeArqPDF), Chave(1234 + i) + "-cte.pdf");
    EXPECT_NE(report_test::PdfText(item.NomeArqPDF).find(i == 0 ? "1.234" : "1.235"), std::string::npos)
        << report_test::PdfText(item.NomeArqPDF);
  }
  // After the loop the printer names the last file.
  EXPECT_EQ(dacte.ArquivoPDF(), comp.Conhecimentos().Items(1).NomeArqPDF);

  // This overload hands back the PDF's bytes in the string instead of leaving just a file name
  // behind.
  std::string pdf;
  comp.Conhecimentos().ImprimirPDF(pdf);
  // rfind with position 0 can match only at the start, so this is a "begins with" check.
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
}

TEST_F(ComponenteImpressor, EventoDoComponenteComOSeuDocumento) {
  Documento(comp.Conhecimentos().Add(), 1234);
  auto& ev = comp.EventoCTe().Evento.New().InfEvento;
  ev.Id = "ID110111" + Chave(1234) + "001";
  // The event carries no party data; this key is what ties it to the CT-e loaded above, which must
  // already be in the list when the event is printed.
  ev.chCTe = Chave(1234);
  ev.tpEvento = dfe::TpcnTpEvento::teCancelamento;
  ev.nSeqEvento = 1;
  ev.dhEvento = util::EncodeDateTime(2026, 12, 16, 11, 0, 0);
  ev.detEvento.xJust = "Erro de digitacao no valor do frete";
  comp.ImprimirEventoPDF();
  const std::string arquivo = dacte.ArquivoPDF();
  // The name keeps the Id's digits as they stand, including the three-digit sequence used here.
  EXPECT_EQ(util::ExtractFileName(arquivo), "110111" + Chave(1234) + "001-procEventoCTe.pdf");
  const std::string texto = report_test::PdfText(arquivo);
  // The document's parties come from the loaded CT-e of the event's key.
  EXPECT_NE(texto.find("REMETENTE INDUSTRIA SA"), std::string::npos) << texto;
}

}  // namespace
