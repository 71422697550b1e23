// The DACTE as a reader sees it: the PDF's text through pdftotext and its
// barcodes through zbarimg.
#include "cte/model/document.h"
#include "print/dacte.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/report/test_tools.h"
#include "platform/util/dates/datetime.h"

namespace util = platform::util;
using report_test::TempDir;

namespace {

const std::string kChave = "35261212345678000195570010000012341000012345";
// Built from kChave, so it must stay below it: constants in one source file are initialised in the
// order they are written.
const std::string kQR = "https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode?chCTe=" + kChave + "&tpAmb=1";

// Fills an address with fixed values apart from street and municipality name; cMun stays the same
// whatever name is passed. The CEP is a number and has no leading zero, so the printer must
// restore it: 1310100 is expected as 01310-100.
void Endereco(cte::TEndereco& e, const std::string& rua, const std::string& mun) {
  e.xLgr = rua;
  e.nro = "100";
  e.xBairro = "CENTRO";
  e.cMun = 3550308;
  e.xMun = mun;
  e.UF = "SP";
  e.CEP = 1310100;
  e.xPais = "BRASIL";
}

// An authorised road CT-e at layout 4.00.
void Preencher(cte::TCTe& c, int modelo = 57) {
  c.infCTe.Id = "CTe" + kChave;
  c.infCTe.versao = 4.00;
  c.ide.modelo = modelo;
  c.ide.serie = 1;
  c.ide.nCT = 1234;
  c.ide.CFOP = 5353;
  c.ide.natOp = "PRESTACAO DE SERVICO DE TRANSPORTE";
  c.ide.dhEmi = util::EncodeDateTime(2026, 12, 16, 10, 30, 0);
  c.ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  c.ide.xMunIni = "SAO PAULO";
  c.ide.UFIni = "SP";
  c.ide.cMunIni = 3550308;
  c.ide.xMunFim = "CAMPINAS";
  c.ide.UFFim = "SP";
  c.ide.cMunFim = 3509502;
  c.emit.xNome = "TRANSPORTES HALVORIN LTDA";
  c.emit.CNPJ = "12345678000195";
  c.emit.IE = "111222333444";
  c.emit.enderEmit.xLgr = "RUA DAS CARGAS";
  // A number of "0" stands for an address without one; the first test checks that the street
  // prints with no ", 0" after it.
  c.emit.enderEmit.nro = "0";
  c.emit.enderEmit.xMun = "SAO PAULO";
  c.emit.enderEmit.UF = "SP";
  c.rem.xNome = "REMETENTE INDUSTRIA SA";
  c.rem.CNPJCPF = "11222333000181";
  Endereco(c.rem.enderReme, "AV INDUSTRIAL", "SAO PAULO");
  c.dest.xNome = "DESTINATARIO COMERCIO ME";
  c.dest.CNPJCPF = "12345678909";
  Endereco(c.dest.enderDest, "RUA DO COMERCIO", "CAMPINAS");
  // In a model 57 document the taker is named by pointing at another party, here the sender. The
  // separate toma group filled next is what the CT-e OS test expects to see printed.
  c.ide.toma03.Toma = cte::TpcteTomador::tmRemetente;
  c.toma.xNome = "TOMADOR DO SERVICO OS";
  c.toma.CNPJCPF = "11222333000181";
  c.vPrest.vTPrest = util::Currency::FromDouble(1234.56);
  c.vPrest.vRec = util::Currency::FromDouble(1200.00);
  // A single component equal to the total. Tests that need their own list clear this one first,
  // and PreencherLongo relies on it being present at index 0.
  auto& comp = c.vPrest.Comp.New();
  comp.xNome = "FRETE PESO";
  comp.vComp = util::Currency::FromDouble(1234.56);
  // The semicolon marks a line break for the printer, so the two halves must appear without it.
  c.compl_.xObs = "PRIMEIRA LINHA;SEGUNDA LINHA";
  c.infCTeSupl.qrCodCTe = kQR;
  // Status 100 with a protocol, in production, is the state that prints with no overlay. Tests
  // about other states overwrite these fields or reset the whole group.
  c.procCTe.cStat = 100;
  c.procCTe.nProt = "135260000012345";
  c.procCTe.dhRecbto = util::EncodeDateTime(2026, 12, 16, 10, 31, 5);
  c.procCTe.xMotivo = "Autorizado o uso do CT-e";
}

// Prints c into dir and returns the path of the file. Without cfg it uses a printer with default
// settings; with cfg it overwrites the status display and output path but keeps the rest, such as
// paper size or the cancelled flag. The file lives only as long as dir, so the caller must keep
// dir in scope while reading it.
std::string Pdf(cte::TCTe& c, const TempDir& dir, print::TVAZaCTeDACTeRL* cfg = nullptr) {
  print::TVAZaCTeDACTeRL padrao;
  print::TVAZaCTeDACTeRL& d = cfg ? *cfg : padrao;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.ImprimirDACTePDF(&c);
  return d.ArquivoPDF();
}

// pdftotext -layout spreads words; runs of blanks are kept for the key groups.
bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

}  // namespace

TEST(DACTe, AuthorisedRoadCTeShowsKeyProtocolPartiesValuesAndCodes) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  const std::string pdf = Pdf(c, dir);
  EXPECT_EQ(pdf, dir.Str() + kChave + "-cte.pdf");
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf), "Pages:           1"));
  const std::string t = report_test::PdfText(pdf);
  // These check the formatting as well as the presence: 14 digits take the CNPJ mask, 11 the CPF
  // mask, money uses a decimal comma, and number 1234 is padded to nine digits as 000.001.234.
  for (const std::string& s :
       {std::string("3526 1212 3456 7800 0195 5700 1000 0012 3410 0001 2345"), std::string("PROTOCOLO DE AUTORIZAÇÃO DE USO"),
        std::string("135260000012345"), std::string("16/12/2026 10:31:05"), std::string("REMETENTE INDUSTRIA SA"),
        std::string("11.222.333/0001-81"), std::string("DESTINATARIO COMERCIO ME"), std::string("123.456.789-09"),
        std::string("1.234,56"), std::string("1.200,00"), std::string("PRIMEIRA LINHA"), std::string("SEGUNDA LINHA"),
        std::string("000.001.234"), std::string("DACTE"), std::string("RUA DAS CARGAS"),
        std::string("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO")})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "RUA DAS CARGAS, 0")) << "number 0 is left out of the address";
  EXPECT_FALSE(Contem(t, "PRIMEIRA LINHA;")) << "a semicolon breaks the line";
  // Covers the overlays for unsent and homologation documents, whose texts contain this phrase.
  EXPECT_FALSE(Contem(t, "SEM VALOR FISCAL"));
  const std::string simbolos = report_test::DecodeSymbols(pdf, dir.Str());
  EXPECT_TRUE(Contem(simbolos, "CODE-128:" + kChave)) << simbolos;
  EXPECT_TRUE(Contem(simbolos, "QR-Code:" + kQR)) << simbolos;
}

// Model 67 goes through the same print call as model 57 and must come out with its own layout.
// Preencher fills the sender as well, so its absence from the page shows that the band was left
// out, not that the data was missing.
TEST(DACTe, CTeOSPrintsItsOwnTitleTakerAndFederalTaxes) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c, 67);
  c.imp.infTribFed.vPIS = util::Currency::FromDouble(8.02);
  const std::string pdf = Pdf(c, dir);
  const std::string t = report_test::PdfText(pdf);
  for (const char* s : {"DACTE OS", "para Outros", "TOMADOR DO SERVICO OS", "VALOR DO PIS", "8,02",
                        "135260000012345", "PRIMEIRA LINHA", "1.234,56"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "REMETENTE INDUSTRIA SA")) << "no model-57 parties band";
  const std::string simbolos = report_test::DecodeSymbols(pdf, dir.Str());
  EXPECT_TRUE(Contem(simbolos, "CODE-128:" + kChave));
  EXPECT_TRUE(Contem(simbolos, "QR-Code:" + kQR));
}

// One row of the overlay table: the environment, status, protocol and cancelled flag that go in,
// and the text that must then be on the page.
struct OverlayCase {
  const char* name;
  dfe::TpcnTipoAmbiente amb;
  int cStat;
  std::string nProt;
  bool cancelada;
  std::string expected;  // empty: no overlay
};

class DACTeOverlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(DACTeOverlay, ShowsTheDocumentsStatus) {
  const auto& k = GetParam();
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  c.ide.tpAmb = k.amb;
  c.procCTe.cStat = k.cStat;
  c.procCTe.nProt = k.nProt;
  // The rejection reason is set in each case, not only for the rejected one, so the authorised
  // case also proves that the reason is not printed when the status does not call for it.
  c.procCTe.xMotivo = "Rejeicao: Falha no schema XML";
  print::TVAZaCTeDACTeRL d;
  d.Cancelada = k.cancelada;
  const std::string t = report_test::PdfText(Pdf(c, dir, &d));
  // With no overlay expected, the search is for fragments of the possible texts, so a wrong
  // overlay is caught whichever one it is.
  if (k.expected.empty()) {
    for (const char* s : {"SEM VALOR FISCAL", "CANCELADO", "DENEGADO", "Rejeicao"}) EXPECT_FALSE(Contem(t, s)) << s;
  } else {
    EXPECT_TRUE(Contem(t, k.expected)) << t;
  }
}

using A = dfe::TpcnTipoAmbiente;
// Neighbouring rows change little at a time to show what decides the text. A cancelled CT-e is
// recognised by the printer's flag with status 100, or by status 101 without the flag. With status
// 0 in production, the protocol alone separates NotSent from NoStatusWithProtocol. The name field
// becomes the last part of the test's name, so it must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DACTeOverlay,
    ::testing::Values(
        OverlayCase{"Authorised", A::taProducao, 100, "1352", false, ""},
        OverlayCase{"MarkedCancelled", A::taProducao, 100, "1352", true, "CT-e CANCELADO"},
        OverlayCase{"Cancelled", A::taProducao, 101, "1352", false, "CT-e CANCELADO"},
        OverlayCase{"Denied", A::taProducao, 110, "1352", false, "CT-e DENEGADO"},
        OverlayCase{"Rejected", A::taProducao, 204, "", false, "Rejeicao: Falha no schema XML"},
        OverlayCase{"NotSent", A::taProducao, 0, "", false, "CT-e NÃO ENVIADO, SEM VALOR FISCAL"},
        OverlayCase{"NoStatusWithProtocol", A::taProducao, 0, "1352", false, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"},
        OverlayCase{"HomologationSent", A::taHomologacao, 100, "1352", false,
                    "CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO"},
        OverlayCase{"HomologationNotSent", A::taHomologacao, 0, "", false,
                    "CT-e NÃO ENVIADO, SEM VALOR FISCAL - HOMOLOGAÇÃO"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(DACTe, DocumentsBeyondTheFirstPageContinueOnFurtherPages) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  // 2 paper notes, then 140 NF-e: 71 rows, 10 on page 1, 59 on page 2, 2 on page 3.
  for (int k = 0; k < 2; ++k) {
    auto& nf = c.infCTeNorm.infDoc.infNF.New();
    nf.serie = "1";
    nf.nDoc = std::to_string(500 + k);
  }
  // The nine digits that carry k inside the key are what the page shows as the note's number, so k
  // = 18 is found as "NF-E 000000018".
  for (int k = 1; k <= 140; ++k)
    c.infCTeNorm.infDoc.infNFe.New().chave = "3526121122233300018155001" + util::IntToStrZero(k, 9) + "1000000010";
  const std::string pdf = Pdf(c, dir);
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf), "Pages:           3"));
  // Each row holds two documents and the paper notes take the first row, so NF-e k is document k +
  // 2. Page 1 ends with document 20, NF-e 18. Page 2 holds rows 11 to 69, documents 21 to 138,
  // which are NF-e 19 to 136. NF-e 137 to 140 fall on page 3. The checks sit on these boundaries,
  // so a change in rows per page shows up here.
  const std::string p1 = report_test::PdfText(pdf, 1), p2 = report_test::PdfText(pdf, 2),
                    p3 = report_test::PdfText(pdf, 3);
  EXPECT_TRUE(Contem(p1, "NF-E 000000018"));   // row 10, right half
  EXPECT_FALSE(Contem(p1, "NF-E 000000019"));  // row 11
  EXPECT_TRUE(Contem(p1, "PRIMEIRA LINHA")) << "the body stays on page 1";
  EXPECT_TRUE(Contem(p2, "NF-E 000000019"));
  EXPECT_TRUE(Contem(p2, "NF-E 000000136"));
  EXPECT_TRUE(Contem(p3, "NF-E 000000140"));
  EXPECT_FALSE(Contem(p2, "PRIMEIRA LINHA"));
  for (const auto* p : {&p1, &p2, &p3}) EXPECT_TRUE(Contem(*p, "3526 1212 3456 7800")) << "header on every page";
  EXPECT_TRUE(Contem(p3, "03/03"));
}

TEST(DACTe, EveryValueComponentIsPrinted) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  // Removes Preencher's component so that the list holds exactly the fourteen added below.
  c.vPrest.Comp.Clear();
  for (int k = 1; k <= 14; ++k) {
    auto& comp = c.vPrest.Comp.New();
    comp.xNome = "COMP" + util::IntToStrZero(k, 2);
    comp.vComp = util::Currency::FromInt(k);
  }
  const std::string t = report_test::PdfText(Pdf(c, dir));
  EXPECT_TRUE(Contem(t, "COMP01"));
  EXPECT_TRUE(Contem(t, "COMP12"));
  EXPECT_TRUE(Contem(t, "COMP13"));
  EXPECT_TRUE(Contem(t, "COMP14"));
  EXPECT_TRUE(Contem(t, "14,00"));
  // Preencher sets no ICMS situation, so this is the text for the default one. It must still be
  // printed when the component list is long.
  EXPECT_TRUE(Contem(t, "00 - TRIBUTAÇÃO NORMAL DO ICMS")) << "the tax block follows the longer list";
}

// One row of the emission table: the form of emission and status that go in, the caption expected
// over the protocol box, and whether the number itself may appear.
struct ProtocoloCase {
  const char* name;
  dfe::TpcnTipoEmissao tpEmis;
  int cStat;
  std::string caption;
  bool protocolo;  // the protocol number is printed
};

class DACTeProtocolo : public ::testing::TestWithParam<ProtocoloCase> {};

TEST_P(DACTeProtocolo, FollowsTheFormOfEmission) {
  const auto& k = GetParam();
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  c.ide.tpEmis = k.tpEmis;
  c.procCTe.cStat = k.cStat;
  const std::string pdf = Pdf(c, dir);
  const std::string t = report_test::PdfText(pdf);
  EXPECT_TRUE(Contem(t, k.caption)) << t;
  // Preencher always supplies the protocol, so when protocolo is false the number has to be absent
  // although the document holds it.
  EXPECT_EQ(Contem(t, "135260000012345"), k.protocolo);
  if (k.caption == "DADOS DO CT-E") {
    // The contingency barcode carries the 36-digit security-paper block.
    const std::string simbolos = report_test::DecodeSymbols(pdf, dir.Str());
    // Parts of the expected block come from Preencher: digits 4 to 17 are the CNPJ 11222333000181,
    // and the next fourteen are 1234.56 in cents, 00000000123456. Changing either value there
    // changes this string.
    EXPECT_TRUE(Contem(simbolos, "CODE-128:355112223330001810000000012345622164")) << simbolos;
    EXPECT_TRUE(Contem(t, "DACTE em Contingência"));
  }
}

using TE = dfe::TpcnTipoEmissao;
// The two FSDA rows show that the form of emission does not decide alone: with status 100 it
// prints the ordinary protocol, and with status 0 it switches to the contingency data. The
// cancelled row changes the caption but keeps the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DACTeProtocolo,
    ::testing::Values(ProtocoloCase{"Normal", TE::teNormal, 100, "PROTOCOLO DE AUTORIZAÇÃO DE USO", true},
                      ProtocoloCase{"SVCAN", TE::teSVCAN, 100, "PROTOCOLO DE AUTORIZAÇÃO DE USO", true},
                      ProtocoloCase{"SVCRSCancelled", TE::teSVCRS, 101, "PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO", true},
                      ProtocoloCase{"FSDAAuthorised", TE::teFSDA, 100, "PROTOCOLO DE AUTORIZAÇÃO DE USO", true},
                      ProtocoloCase{"FSDAPending", TE::teFSDA, 0, "DADOS DO CT-E", false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(DACTe, StreamExportNeedsAStream) {
  print::TVAZaCTeDACTeRL d;
  cte::TCTe c;
  Preencher(c);
  // The message is compared as well as the type, so the exception is caught by hand. FAIL()
  // returns from the test instead of throwing, so the catch block cannot swallow it.
  try {
    d.ImprimirDACTePDF(nullptr, &c);
    FAIL() << "nothing raised";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "AStream precisa estar definido");
  }
  print::TMemoryStream s;
  // The stream starts with other content, so finding "%PDF-" at its first bytes shows that the PDF
  // is not appended after what was there.
  s.Write("old");
  d.MostraStatus = false;
  d.ImprimirDACTePDF(&s, &c);
  EXPECT_EQ(s.Data().substr(0, 5), "%PDF-");
  EXPECT_NO_THROW(d.ImprimirDACTe(nullptr));  // nothing loaded: no preview
}

namespace {

// Returns the printer it was given, so a test can set the paper size inside the call to Pdf:
// &A5(d) is still the address of d.
print::TVAZaCTeDACTeRL& A5(print::TVAZaCTeDACTeRL& d) {
  d.TamanhoPapel = dfe::TpcnTamanhoPapel::tpA5;
  return d;
}

// Cargo with two insurers, a shipper and a receiver, and taxed ICMS.
void PreencherCargaA5(cte::TCTe& c) {
  auto& carga = c.infCTeNorm.infCarga;
  carga.proPred = "PECAS AUTOMOTIVAS";
  carga.xOutCat = "CAIXAS PALETIZADAS";
  carga.vCarga = util::Currency::FromDouble(98765.43);
  auto& peso = carga.infQ.New();
  // A quantity in tonnes is expected on the page multiplied by a thousand: 1.5 prints as
  // 1.500,0000. The volume added next keeps its value and prints as 12,0000 UND.
  peso.cUnid = dfe::TUnidMed::uTON;
  peso.tpMed = "PESO BRUTO";
  peso.qCarga = util::Currency::FromDouble(1.5);
  auto& vol = carga.infQ.New();
  vol.cUnid = dfe::TUnidMed::uUNIDADE;
  vol.tpMed = "CAIXAS";
  vol.qCarga = util::Currency::FromInt(12);
  auto& s1 = c.infCTeNorm.seg.New();
  s1.respSeg = cte::TpcteRspSeg::rsEmitenteCTe;
  s1.xSeg = "SEGURADORA PRIMEIRA";
  s1.nApol = "APOL-111";
  s1.nAver = "AVER-222";
  // The second insurer has nothing but a name; it is there to show that the compact layout leaves
  // it out.
  c.infCTeNorm.seg.New().xSeg = "SEGURADORA SEGUNDA";
  c.exped.xNome = "EXPEDIDOR LOGISTICA LTDA";
  c.exped.CNPJCPF = "11444777000161";
  c.exped.IE = "123456789";
  Endereco(c.exped.enderExped, "RUA DO ARMAZEM", "GUARULHOS");
  c.receb.xNome = "RECEBEDOR ARMAZENS SA";
  // Eleven digits, so this party is expected with the CPF mask, while the shipper's fourteen
  // digits take the CNPJ one.
  c.receb.CNPJCPF = "52998224725";
  Endereco(c.receb.enderReceb, "AV DO PORTO", "SANTOS");
  // Base, rate and tax are stored separately and have to agree: 12% of 1234.56 is 148.1472,
  // rounded to 148.15.
  c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst00;
  c.imp.ICMS.ICMS00.vBC = util::Currency::FromDouble(1234.56);
  c.imp.ICMS.ICMS00.pICMS = util::Currency::FromDouble(12);
  c.imp.ICMS.ICMS00.vICMS = util::Currency::FromDouble(148.15);
  // Adds a document of its own, NF-e 000000001, which counts towards the rows of a test that also
  // adds notes.
  c.infCTeNorm.infDoc.infNFe.New().chave = "35261211222333000181550010000000011000000010";
}

}  // namespace

TEST(DACTeA5, PaperSizeA5PrintsTheCompactLayoutFourRowsAPage) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  for (int k = 1; k <= 17; ++k)  // nine rows: pages of four, four and one
    c.infCTeNorm.infDoc.infNFe.New().chave = "3526121122233300018155001" + util::IntToStrZero(k, 9) + "1000000010";
  // Called after the loop so that its note comes last. Two documents fill a row and four rows a
  // page, so NF-e 1 to 8 fill page 1 and NF-e 17 shares row nine with the extra note. Called
  // first, it would push NF-e 8 to page 2.
  PreencherCargaA5(c);  // every band of page 1, and an eighteenth document
  print::TVAZaCTeDACTeRL d;
  d.TamanhoPapel = dfe::TpcnTamanhoPapel::tpA5;
  // The directory is new and holds no such file, so loading the logo is bound to fail; the rest of
  // the page must still print.
  d.Logo = dir.Str() + "no-such-logo.png";  // an unreadable logo prints without it
  const std::string pdf = Pdf(c, dir, &d);
  const std::string info = report_test::PdfInfo(pdf);
  EXPECT_TRUE(Contem(info, "Pages:           3")) << info;
  EXPECT_TRUE(Contem(info, "595 x 420 pts")) << info;  // 210 x 148 mm
  const std::string p1 = report_test::PdfText(pdf, 1), p3 = report_test::PdfText(pdf, 3);
  for (const char* s : {"3526 1212 3456 7800 0195", "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135260000012345",
                        "REMETENTE INDUSTRIA SA", "EXPEDIDOR LOGISTICA LTDA", "PECAS AUTOMOTIVAS", "1.234,56",
                        "PRIMEIRA LINHA", "NF-E 000000008"})
    EXPECT_TRUE(Contem(p1, s)) << s;
  EXPECT_FALSE(Contem(p1, "NF-E 000000009"));
  EXPECT_TRUE(Contem(p3, "NF-E 000000017"));
  EXPECT_TRUE(Contem(p3, "03/03"));
  for (const char* s : {"REMETENTE INDUSTRIA SA", "EXPEDIDOR LOGISTICA LTDA", "PECAS AUTOMOTIVAS", "PRIMEIRA LINHA"})
    EXPECT_FALSE(Contem(p3, s)) << "first-page bands only on page 1: " << s;
  EXPECT_TRUE(Contem(report_test::DecodeSymbols(pdf, dir.Str()), "CODE-128:" + kChave));
}

TEST(DACTeA5, UnsentDocumentShowsItsOverlay) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  // A default-constructed group wipes status, protocol and date together, leaving the document as
  // if it had not been sent. The A5 wording checked below differs from the A4 one in the overlay
  // table.
  c.procCTe = cte::TProcCTe{};
  print::TVAZaCTeDACTeRL d;
  d.TamanhoPapel = dfe::TpcnTamanhoPapel::tpA5;
  EXPECT_TRUE(Contem(report_test::PdfText(Pdf(c, dir, &d)), "CT-E NÃO ENVIADO PARA SEFAZ"));
}

TEST(DACTe, SpecialCaseBandsPrintWhatTheDocumentCarries) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  auto& v = c.infCTeNorm.rodo.veic.New();
  v.placa = "ABC1D23";
  v.UF = "SP";
  // The vehicle owner's RNTRC differs from the carrier's 12345678 set below, so each number found
  // on the page can come from one field only.
  v.Prop.RNTRC = "44556677";
  auto& m = c.infCTeNorm.rodo.moto.New();
  m.xNome = "JOAO MOTORISTA";
  m.CPF = "12345678909";
  c.infCTeNorm.rodo.lacRodo.New().nLacre = "L123";
  c.infCTeNorm.rodo.RNTRC = "12345678";
  auto& p = c.infCTeNorm.peri.New();
  p.nONU = "1203";
  p.xNomeAE = "GASOLINA";
  auto& n = c.infCTeNorm.veicNovos.New();
  n.chassi = "9BWZZZ377VT004251";
  // The expected text is 50000,50: the vehicle band prints this amount with two decimals but no
  // thousands separator, unlike the service values.
  n.vUnit = util::Currency::FromDouble(50000.5);
  const std::string t = report_test::PdfText(Pdf(c, dir));
  for (const char* s : {"ABC1D23", "Tração", "44556677", "JOAO MOTORISTA", "123.456.789-09", "L123/", "12345678",
                        "PRODUTOS PERIGOSOS", "GASOLINA", "9BWZZZ377VT004251", "50000,50"})
    EXPECT_TRUE(Contem(t, s)) << s;
}

TEST(DACTe, CancellingCTeNamesTheCancelledKey) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c, 67);
  c.ide.tpCTe = cte::TpcteTipoCTe::tcAnulacao;
  // The cancelled document's number is not stored separately but read out of this key: its digits
  // 26 to 34 are 000000999. The key differs from kChave, so the printed groups cannot come from
  // the document's own key.
  c.infCteAnu.chCTe = "35261212345678000195670010000009991000009990";
  const std::string t = report_test::PdfText(Pdf(c, dir));
  EXPECT_TRUE(Contem(t, "CHAVE CT-E OS ANULADO")) << t;
  // Guards the spelling of the caption.
  EXPECT_FALSE(Contem(t, "ANUALADO"));
  EXPECT_TRUE(Contem(t, "000000999"));
  EXPECT_TRUE(Contem(t, "3526 1212 3456 7800 0195 6700 1000 0009 9910 0000 9990"));
}

TEST(DACTe, AirCTePrintsItsStubFlowAndModalData) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  // The modal alone switches the page to the air layout: its own stub replaces the standard one,
  // and the flow and modal bands appear.
  c.ide.modal = dfe::TpcteModal::mdAereo;
  c.compl_.fluxo.xOrig = "GRU";
  c.compl_.fluxo.pass.New().xPass = "BSB";
  c.compl_.fluxo.pass.New().xPass = "REC";
  c.compl_.fluxo.xDest = "MAO";
  // Expected padded to ten digits, 0000001234, which sets it apart from the CT-e number 1234,
  // printed as 000.001.234.
  c.infCTeNorm.aereo.nMinu = 1234;
  const std::string t = report_test::PdfText(Pdf(c, dir));
  for (const char* s : {"EXPEDIDOR / REMETENTE", "PREVISÃO DO FLUXO DA CARGA", "GRU", "BSB", "REC", "MAO",
                        "INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO", "0000001234"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "ASSINATURA / CARIMBO")) << "no standard stub";
}

TEST(DACTeA5, CargoInsuranceTaxesAndShipperReceiverPrintOnOnePage) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  PreencherCargaA5(c);
  print::TVAZaCTeDACTeRL d;
  // The cargo helper adds the only document, so a single page is enough even with all the A5 bands
  // filled.
  const std::string pdf = Pdf(c, dir, &A5(d));
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf), "Pages:           1"));
  const std::string t = report_test::PdfText(pdf);
  for (const char* s :
       {"PECAS AUTOMOTIVAS", "CAIXAS PALETIZADAS", "98.765,43", "1.500,0000", "CAIXAS", "12,0000 UND",
        "SEGURADORA PRIMEIRA", "EMITENTE", "APOL-111", "AVER-222", "00 - TRIBUTAÇÃO NORMAL DO ICMS", "148,15",
        "12,00", "EXPEDIDOR LOGISTICA LTDA", "RUA DO ARMAZEM, 100", "GUARULHOS - SP", "11.444.777/0001-61",
        "123456789", "RECEBEDOR ARMAZENS SA", "AV DO PORTO", "SANTOS - SP", "529.982.247-25", "01310-100",
        "NF-E 000000001", "TRANSPORTES HALVORIN LTDA"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "SEGURADORA SEGUNDA")) << "the compact layout shows the first insurer only";
  EXPECT_FALSE(Contem(t, "CAIXAS: 12,0000")) << "a volume prints as two lines";
  EXPECT_FALSE(Contem(t, "ICMS ST")) << "no ICMS ST column from layout 3.00";
  EXPECT_TRUE(Contem(report_test::DecodeSymbols(pdf, dir.Str()), "CODE-128:" + kChave));
}

TEST(DACTeA5, ComplementPrintsTheComplementedKeysAndNoCargo) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  PreencherCargaA5(c);
  // The cargo and its note stay in the document when the type changes, so their absence from the
  // page shows that the type hides them. The complemented keys are expected as 44 unbroken digits.
  c.ide.tpCTe = cte::TpcteTipoCTe::tcComplemento;
  c.infCteComp10.New().chCTe = "35261212345678000195570010000009991000009990";
  c.infCteComp10.New().chCTe = "35261212345678000195570010000009981000009981";
  print::TVAZaCTeDACTeRL d;
  const std::string t = report_test::PdfText(Pdf(c, dir, &A5(d)));
  for (const char* s : {"CT-e COMPLEMENTADO", "35261212345678000195570010000009991000009990",
                        "35261212345678000195570010000009981000009981"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "PECAS AUTOMOTIVAS")) << "cargo only on a normal CT-e";
  EXPECT_FALSE(Contem(t, "NF-E 000000001")) << "document rows only on a normal CT-e";
}

TEST(DACTeA5, EveryValueComponentIsPrinted) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  c.vPrest.Comp.Clear();
  for (int k = 1; k <= 14; ++k) {
    auto& comp = c.vPrest.Comp.New();
    comp.xNome = "COMP" + util::IntToStrZero(k, 2);
    // Values run from 101 to 114 and add up to 1505, yet the total expected is 1.234,56: it is
    // printed from vTPrest as stored, not summed from the components.
    comp.vComp = util::Currency::FromInt(100 + k);
  }
  print::TVAZaCTeDACTeRL d;
  const std::string t = report_test::PdfText(Pdf(c, dir, &A5(d)));
  for (const char* s : {"COMP01", "COMP12", "COMP13", "COMP14", "113,00", "114,00", "1.234,56"})
    EXPECT_TRUE(Contem(t, s)) << s;
}

// One row of the stub table: where the stub is asked for, the modal and number of notes, and which
// of the two stubs must then be found.
struct CanhotoA5Case {
  const char* name;
  dfe::TPosRecibo pos;
  dfe::TpcteModal modal;
  int notas;             // NF-e in the documents table
  bool padrao;           // the standard stub prints
  bool aereo;            // the air stub prints
};

class DACTeA5Canhoto : public ::testing::TestWithParam<CanhotoA5Case> {};

TEST_P(DACTeA5Canhoto, PrintsWhereThePrinterPutsIt) {
  const auto& k = GetParam();
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  c.ide.modal = k.modal;
  // Set for both modals, though its printing is checked for air documents only.
  c.infCTeNorm.aereo.nMinu = 4321;
  for (int n = 1; n <= k.notas; ++n)
    c.infCTeNorm.infDoc.infNFe.New().chave = "3526121122233300018155001" + util::IntToStrZero(n, 9) + "1000000010";
  print::TVAZaCTeDACTeRL d;
  d.PosCanhoto = k.pos;
  const std::string pdf = Pdf(c, dir, &A5(d));
  const std::string t = report_test::PdfText(pdf), p1 = report_test::PdfText(pdf, 1);
  EXPECT_EQ(Contem(t, "ASSINATURA / CARIMBO"), k.padrao) << t;
  if (k.padrao) {
    EXPECT_TRUE(Contem(p1, "ASSINATURA / CARIMBO")) << "only on page 1";
  }
  EXPECT_EQ(Contem(t, "EXPEDIDOR / REMETENTE"), k.aereo);
  if (k.modal == dfe::TpcteModal::mdAereo) {
    EXPECT_TRUE(Contem(p1, "INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO"));
    EXPECT_TRUE(Contem(p1, "0000004321"));
  }
  // The text comes out in page order, so comparing positions shows which is higher. If the note
  // were missing, find would return npos, the largest value, and the comparison would fail.
  if (k.pos == dfe::TPosRecibo::prRodape && k.padrao) {
    // After the document rows, not above the header.
    EXPECT_LT(p1.find("NF-E 000000001"), p1.find("ASSINATURA / CARIMBO"));
  }
}

using PR = dfe::TPosRecibo;
using MD = dfe::TpcteModal;
// Two notes make one row and fit on one page. Seventeen make nine rows, which at four a page run
// to page 3. The left position gives no stub on A5, and an air document gets its own stub whether
// the top or the bottom is asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, DACTeA5Canhoto,
    ::testing::Values(CanhotoA5Case{"Top", PR::prCabecalho, MD::mdRodoviario, 2, true, false},
                      CanhotoA5Case{"BottomOnePage", PR::prRodape, MD::mdRodoviario, 2, true, false},
                      // The rows run onto page 3: the closing stub does not print there.
                      CanhotoA5Case{"BottomPastPageOne", PR::prRodape, MD::mdRodoviario, 17, false, false},
                      CanhotoA5Case{"Left", PR::prEsquerda, MD::mdRodoviario, 2, false, false},
                      CanhotoA5Case{"Air", PR::prCabecalho, MD::mdAereo, 2, false, true},
                      CanhotoA5Case{"AirBottom", PR::prRodape, MD::mdAereo, 2, false, true}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(DACTeA5, EPECPrintsTheRegistrationGivenByTheCaller) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c);
  c.ide.tpEmis = dfe::TpcnTipoEmissao::teDPEC;
  // With the reply cleared, the registration number on the page can come only from the value
  // passed to the form below.
  c.procCTe = cte::TProcCTe{};
  // This is set on the form's class, not on the printer, so it has to be given before printing and
  // outlasts this test's printer. It is emptied right after the PDF is read, so that later tests
  // do not inherit it.
  print::TfrmDACTeRLRetratoA5::ProtocoloCTe("REG-DPEC-998877");
  print::TVAZaCTeDACTeRL d;
  const std::string t = report_test::PdfText(Pdf(c, dir, &A5(d)));
  print::TfrmDACTeRLRetratoA5::ProtocoloCTe("");
  for (const char* s : {"NÚMERO DE REGISTRO DPEC", "REG-DPEC-998877", "DPEC regularmente recebida"})
    EXPECT_TRUE(Contem(t, s)) << s;
}

namespace {

// Upper-case words repeated to exactly `n` characters, as long a text as the
// field allows.
std::string Longo(const std::string& palavras, size_t n) {
  // The 46 characters of "AVENIDA DOS BANDEIRANTES DO PLANALTO PAULISTA" and its space fit five
  // times into 255, leaving 25, "AVENIDA DOS BANDEIRANTES ", so the result ends in
  // "BANDEIRANTESX". A phrase longer than n is simply cut. n must not be 0, because back() needs a
  // character.
  std::string s;
  while (s.size() < n) s += palavras + " ";
  s.resize(n);
  if (s.back() == ' ') s.back() = 'X';
  return s;
}

// A template because the parties need not share a type, and the address comes separately because
// its member is named differently in each. CNPJCPF is left alone, so sender, recipient and taker
// keep the one from Preencher while shipper and receiver have none.
template <class P>
void ParteLonga(P& p, cte::TEndereco& e, const std::string& quem) {
  p.xNome = Longo(quem + " TRANSPORTES E LOGISTICA INTEGRADA", 60);
  p.IE = "12345678901234";
  p.fone = "11987654321";
  e.xLgr = Longo("AVENIDA DOS BANDEIRANTES DO PLANALTO PAULISTA", 255);
  e.nro = Longo("QUADRA SETE LOTE DOZE", 60);
  e.xCpl = Longo("GALPAO TRES DOCA QUATRO", 60);
  e.xBairro = Longo("JARDIM DAS INDUSTRIAS REUNIDAS", 60);
  e.xMun = Longo("SAO JOAO DA BOA VISTA DO NORTE", 60);
  e.xPais = Longo("REPUBLICA FEDERATIVA DO BRASIL", 60);
}

// Every name and address as long as the layout allows.
void PreencherLongo(cte::TCTe& c, int modelo) {
  // Runs first because it would overwrite the long texts, and because Comp[0] below needs the
  // component it creates.
  Preencher(c, modelo);
  c.ide.natOp = Longo("PRESTACAO DE SERVICO DE TRANSPORTE INTERESTADUAL", 60);
  c.ide.xMunIni = Longo("SANTA RITA DO PASSA QUATRO DO OESTE", 60);
  c.ide.xMunFim = Longo("SAO SEBASTIAO DO PARAISO DO SUL", 60);
  c.emit.xNome = Longo("TRANSPORTADORA RODOVIARIA HALVORIN DE CARGAS", 60);
  auto& e = c.emit.enderEmit;
  e.xLgr = Longo("RODOVIA PRESIDENTE DUTRA PISTA MARGINAL", 60);
  e.nro = Longo("KM DUZENTOS E TRINTA", 60);
  e.xCpl = Longo("PATIO DE MANOBRAS BLOCO B", 60);
  e.xBairro = Longo("DISTRITO INDUSTRIAL DO VALE", 60);
  e.xMun = Longo("SAO JOSE DOS CAMPOS DO VALE", 60);
  e.fone = "11987654321";
  ParteLonga(c.rem, c.rem.enderReme, "REMETENTE");
  ParteLonga(c.dest, c.dest.enderDest, "DESTINATARIO");
  ParteLonga(c.exped, c.exped.enderExped, "EXPEDIDOR");
  ParteLonga(c.receb, c.receb.enderReceb, "RECEBEDOR");
  ParteLonga(c.toma, c.toma.enderToma, "TOMADOR");
  auto& carga = c.infCTeNorm.infCarga;
  carga.proPred = Longo("MERCADORIAS DIVERSAS EMBALADAS", 60);
  carga.xOutCat = Longo("CARGA FRACIONADA PALETIZADA", 30);
  c.vPrest.Comp[0].xNome = Longo("FRETE PESO VALOR", 15);
  // Two notes of each kind, so that a long entry is also checked against the one that follows it.
  for (int k = 0; k < 2; ++k) {
    auto& o = c.compl_.ObsCont.New();
    o.xCampo = Longo("CAMPO DO CONTRIBUINTE", 20);
    o.xTexto = Longo("TEXTO LIVRE DO CONTRIBUINTE PARA O DOCUMENTO", 160);
    auto& f = c.compl_.ObsFisco.New();
    f.xCampo = Longo("CAMPO DO FISCO", 20);
    f.xTexto = Longo("TEXTO LIVRE DO FISCO PARA O DOCUMENTO", 60);
  }
}

// One row of the layout table: the document model and paper size, which together select the page
// design under test.
struct LayoutCase {
  const char* name;
  int modelo;
  dfe::TpcnTamanhoPapel papel;
};

class DACTeTextosLongos : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

// Long names and addresses wrap or shrink within their boxes: no word of a
// page is drawn over another (read through pdftotext's word boxes).
TEST_P(DACTeTextosLongos, NoTwoWordsOfAPageOverlap) {
  TempDir dir;
  cte::TCTe c;
  PreencherLongo(c, GetParam().modelo);
  print::TVAZaCTeDACTeRL d;
  d.TamanhoPapel = GetParam().papel;
  const std::string pdf = Pdf(c, dir, &d);
  const auto palavras = report_test::WordBoxes(pdf);
  // An empty or nearly empty page has no overlapping words either, so the test stops here unless
  // there is real text to judge.
  ASSERT_GT(palavras.size(), 100u);
  std::string todas;
  // Words are joined in the order they are read, with a space after each, which is enough for the
  // single-word checks that follow.
  for (const auto& w : palavras) todas += w.text + " ";
  EXPECT_TRUE(Contem(todas, "HALVORIN")) << "the issuer's name is printed";
  EXPECT_TRUE(Contem(todas, "BANDEIRANTES")) << "the parties' addresses are printed";
  const auto sobrepostas = report_test::OverlappingWords(pdf);
  std::string lista;
  for (size_t k = 0; k < sobrepostas.size() && k < 15; ++k) lista += sobrepostas[k] + "\n";
  EXPECT_TRUE(sobrepostas.empty()) << sobrepostas.size() << " overlapping pairs, the first:\n" << lista;
}

// The rows apply to both tests of this class, including the one defined further down, because the
// framework combines tests and values when it starts: three layouts and two tests give six runs.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DACTeTextosLongos,
    ::testing::Values(LayoutCase{"CTeA4", 57, dfe::TpcnTamanhoPapel::tpA4},
                      LayoutCase{"CTeOSA4", 67, dfe::TpcnTamanhoPapel::tpA4},
                      LayoutCase{"CTeA5", 57, dfe::TpcnTamanhoPapel::tpA5}),
    [](const auto& i) { return std::string(i.param.name); });

// The start and end municipality codes print whole: "at least three digits"
// pads a short code and never cuts a seven-digit one.
TEST_P(DACTeTextosLongos, MunicipalityCodesPrintWhole) {
  TempDir dir;
  cte::TCTe c;
  Preencher(c, GetParam().modelo);
  // Replaces the seven-digit code from Preencher, so one page shows both cases: 42 is padded to
  // 042, and the start code 3550308 stays whole.
  c.ide.cMunFim = 42;  // a short code gets its zeros
  print::TVAZaCTeDACTeRL d;
  d.TamanhoPapel = GetParam().papel;
  const std::string t = report_test::PdfText(Pdf(c, dir, &d));
  EXPECT_TRUE(Contem(t, "SAO PAULO - SP - 3550308")) << t;
  EXPECT_TRUE(Contem(t, "CAMPINAS - SP - 042")) << t;
}
