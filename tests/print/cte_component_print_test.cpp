// Printing through the CT-e component: every loaded document, events paired
// with their documents and the voiding report, read back with pdftotext.
#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/model/inut.h"
#include "cte/model/document.h"
#include "print/dacte.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/report/test_tools.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace util = platform::util;
using report_test::TempDir;

namespace {

// Puts together a 44-digit access key: state 35, year and month 2612, the CNPJ, model 57, series
// 001, the number in nine digits and ten fixed digits. The final digit is part of that fixed text
// and is not computed for each number.
std::string Chave(int n) { return "3526121234567800019557001" + util::IntToStrZero(n, 9) + "1000012345"; }

// Fills in what the printed pages are searched for. State, date, CNPJ, model, series and number
// agree with the key from Chave, and the sender's name carries the number so that one document's
// page can be told from another's.
void Documento(cte::TCTe& c, int n) {
  c.infCTe.Id = "CTe" + Chave(n);
  c.infCTe.versao = 4.00;
  c.ide.modelo = 57;
  c.ide.serie = 1;
  c.ide.nCT = n;
  c.ide.dhEmi = util::EncodeDateTime(2026, 12, 16, 10, 30, 0);
  c.emit.xNome = "TRANSPORTES HALVORIN LTDA";
  c.emit.CNPJ = "12345678000195";
  c.rem.xNome = "REMETENTE NUMERO " + std::to_string(n);
  c.ide.toma03.Toma = cte::TpcteTomador::tmRemetente;
  c.procCTe.cStat = 100;
  c.procCTe.nProt = "13526000000000" + std::to_string(n);
}

bool Contem(const std::string& t, const std::string& s) { return t.find(s) != std::string::npos; }

// The temporary stream is closed when its statement ends, so the PDF tools that open the returned
// path see the whole file.
std::string Gravar(const TempDir& dir, const std::string& nome, const std::string& bytes) {
  const std::string arquivo = dir.File(nome);
  std::ofstream(arquivo, std::ios::binary) << bytes;
  return arquivo;
}

// A component with its printer linked both ways and `n` documents loaded.
struct Montagem {
  cte::TVAZaCTe comp;
  print::TVAZaCTeDACTeRL dacte;
  // The printer is attached before the documents are loaded, and its output goes to the test's own
  // folder. Documents are numbered from 1, so number k is at Items(k - 1).
  Montagem(const TempDir& dir, int n) {
    comp.SetDACTE(&dacte);
    dacte.MostraStatus = false;
    dacte.SetPathPDF(dir.Str());
    for (int k = 1; k <= n; ++k) Documento(comp.Conhecimentos().Add().CTe(), k);
  }
};

// Adds a registered correction letter for the given key. The key is what pairs the event with a
// document, and the Id without its "ID" prefix becomes the start of the PDF's name. The text in
// valor marks the event on the page.
cte::evento::TInfEventoCollectionItem& CartaCorrecao(cte::evento::TEventoCTe& ev, const std::string& chave,
                                                      const std::string& valor) {
  auto& e = ev.Evento.New();
  e.InfEvento.tpEvento = dfe::TpcnTpEvento::teCCe;
  e.InfEvento.chCTe = chave;
  e.InfEvento.nSeqEvento = 1;
  e.InfEvento.Id = "ID110110" + chave + "001";
  e.RetInfEvento.cStat = 135;
  auto& it = e.InfEvento.detEvento.infCorrecao.New();
  it.grupoAlterado = "compl";
  it.campoAlterado = "xObs";
  it.valorAlterado = valor;
  return e;
}

}  // namespace

TEST(ImpressaoPeloComponente, EveryLoadedDocumentGetsItsPdfAndTheStreamHoldsThemAll) {
  TempDir dir;
  Montagem m(dir, 3);
  // Only SetDACTE was called, so this shows that it also gives the printer its way back to the
  // component.
  ASSERT_EQ(m.dacte.VAZaCTE(), &m.comp);
  m.comp.Conhecimentos().ImprimirPDF();
  for (int k = 1; k <= 3; ++k) {
    const auto& item = m.comp.Conhecimentos().Items(k - 1);
    EXPECT_EQ(item.NomeArqPDF, dir.Str() + Chave(k) + "-cte.pdf");
    const std::string t = report_test::PdfText(item.NomeArqPDF);
    EXPECT_TRUE(Contem(t, "REMETENTE NUMERO " + std::to_string(k))) << k;
    // The number is printed as nine digits in dotted groups, 000.000.001 for the first.
    EXPECT_TRUE(Contem(t, "000.000.00" + std::to_string(k))) << k;
  }
  // After several files the printer keeps the path of the last one.
  EXPECT_EQ(m.dacte.ArquivoPDF(), dir.Str() + Chave(3) + "-cte.pdf");

  // One PDF of three DACTEs, each numbering its own pages.
  std::string bytes = "old";
  // The string starts with other content, so the export has to cope with a target that is not
  // empty.
  m.comp.Conhecimentos().ImprimirPDF(bytes);
  const std::string pdf = Gravar(dir, "todos.pdf", bytes);
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf), "Pages:           3"));
  for (int k = 1; k <= 3; ++k) {
    // The second argument picks the page: page k must hold document k, and its "01/01" shows that
    // the numbering starts again for each document.
    const std::string t = report_test::PdfText(pdf, k);
    EXPECT_TRUE(Contem(t, "REMETENTE NUMERO " + std::to_string(k))) << k;
    EXPECT_TRUE(Contem(t, "01/01")) << k;
  }
}

TEST(ImpressaoPeloComponente, OneDocumentNameDoesNotOverwriteTheOtherDocuments) {
  TempDir dir;
  Montagem m(dir, 3);
  // One fixed name for three documents: the first takes it as it is and the others get their
  // position before the extension, "lote-2.pdf" and "lote-3.pdf".
  m.dacte.SetNomeDocumento("lote.pdf");
  m.comp.Conhecimentos().ImprimirPDF();
  for (const char* nome : {"lote.pdf", "lote-2.pdf", "lote-3.pdf"}) EXPECT_TRUE(util::FileExists(dir.File(nome))) << nome;
  EXPECT_TRUE(Contem(report_test::PdfText(dir.File("lote-2.pdf")), "REMETENTE NUMERO 2"));
  EXPECT_EQ(m.dacte.ArquivoPDF(), dir.File("lote-3.pdf"));
}

TEST(ImpressaoPeloComponente, NothingLoadedPrintsNothing) {
  TempDir dir;
  Montagem m(dir, 0);
  // Printing an empty list is not an error; the PDF export then leaves the path of the last file
  // empty.
  EXPECT_NO_THROW(m.comp.Conhecimentos().Imprimir());
  m.comp.Conhecimentos().ImprimirPDF();
  EXPECT_EQ(m.dacte.ArquivoPDF(), "");
}

TEST(ImpressaoPeloComponente, EachEventPrintsWithTheLoadedDocumentOfItsKey) {
  TempDir dir;
  Montagem m(dir, 2);
  auto& ev = m.comp.EventoCTe();
  // The events come in the order 2, 1, 9 while the documents are loaded as 1, 2. Pairing by
  // position would put the wrong sender on a page, and key 9 has no document at all.
  CartaCorrecao(ev, Chave(2), "CORRECAO DO SEGUNDO");
  CartaCorrecao(ev, Chave(1), "CORRECAO DO PRIMEIRO");
  CartaCorrecao(ev, Chave(9), "CORRECAO SEM DOCUMENTO");
  m.comp.ImprimirEventoPDF();
  const std::string lista = m.dacte.ArquivoPDF();
  // The paths are joined by CRLF in the order of the events, with none after the last.
  const std::string esperado = dir.Str() + "110110" + Chave(2) + "001-procEventoCTe.pdf\r\n" + dir.Str() + "110110" +
                               Chave(1) + "001-procEventoCTe.pdf\r\n" + dir.Str() + "110110" + Chave(9) +
                               "001-procEventoCTe.pdf";
  EXPECT_EQ(lista, esperado);
  std::vector<std::string> arquivos;
  // Cuts the list at its CRLFs. The last piece ends at the size of the text, which puts the next
  // start two past it and ends the loop.
  for (size_t de = 0, ate; de <= lista.size(); de = ate + 2) {
    ate = lista.find("\r\n", de);
    if (ate == std::string::npos) ate = lista.size();
    arquivos.push_back(lista.substr(de, ate - de));
  }
  // Stops here on another count, since the lines below index the three paths.
  ASSERT_EQ(arquivos.size(), 3u);
  const std::string t1 = report_test::PdfText(arquivos[0]), t2 = report_test::PdfText(arquivos[1]),
                    t3 = report_test::PdfText(arquivos[2]);
  EXPECT_TRUE(Contem(t1, "CORRECAO DO SEGUNDO"));
  EXPECT_TRUE(Contem(t1, "REMETENTE NUMERO 2"));
  EXPECT_TRUE(Contem(t1, "000.000.002"));
  EXPECT_TRUE(Contem(t2, "REMETENTE NUMERO 1"));
  EXPECT_FALSE(Contem(t2, "REMETENTE NUMERO 2"));
  EXPECT_TRUE(Contem(t3, "CORRECAO SEM DOCUMENTO"));
  EXPECT_FALSE(Contem(t3, "CONHECIMENTO DE TRANSPORTE ELETRÔNICO")) << "no document band without its document";

  // The stream export: one PDF with every paired event.
  print::TMemoryStream s;
  // A null document asks for the whole set of events, in the same order as the files, so page 2 is
  // the event of document 1.
  m.dacte.ImprimirEVENTOPDF(&s, nullptr);
  const std::string pdf = Gravar(dir, "eventos.pdf", s.Data());
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf), "Pages:           3"));
  EXPECT_TRUE(Contem(report_test::PdfText(pdf, 2), "REMETENTE NUMERO 1"));
}

TEST(ImpressaoPeloComponente, WithoutLoadedDocumentsEventsGoWithTheGivenDocument) {
  TempDir dir;
  Montagem m(dir, 0);
  CartaCorrecao(m.comp.EventoCTe(), Chave(5), "CORRECAO AVULSA");
  cte::TCTe avulso;
  Documento(avulso, 5);
  // The document was never added to the component; with nothing loaded, the one passed in supplies
  // the page's document data.
  m.dacte.ImprimirEVENTOPDF(&avulso);
  const std::string t = report_test::PdfText(m.dacte.ArquivoPDF());
  EXPECT_TRUE(Contem(t, "CORRECAO AVULSA"));
  EXPECT_TRUE(Contem(t, "REMETENTE NUMERO 5"));

  // The stream takes the given document's own event, found by its key.
  CartaCorrecao(m.comp.EventoCTe(), Chave(6), "CORRECAO DE OUTRO");
  cte::TCTe outro;
  Documento(outro, 6);
  print::TMemoryStream s;
  m.dacte.ImprimirEVENTOPDF(&s, &outro);
  const std::string pdf = Gravar(dir, "evento.pdf", s.Data());
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf), "Pages:           1"));
  const std::string ts = report_test::PdfText(pdf);
  EXPECT_TRUE(Contem(ts, "CORRECAO DE OUTRO"));
  EXPECT_TRUE(Contem(ts, "REMETENTE NUMERO 6"));
  EXPECT_FALSE(Contem(ts, "CORRECAO AVULSA"));
}

namespace {

// The environment variable names the root of the source tree; without it the path is relative to
// the current folder.
std::string FixtureInut() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/tests/fixtures/cte/procInutCTe_v300.xml";
}

}  // namespace

// A document read with a wrong check digit in its key, written again by the
// component and printed: file name, bar-code caption and key text are the key
// the document holds, never a recomputed one.
TEST(ImpressaoPeloComponente, DocumentoLidoImprimeAChaveQueTem) {
  TempDir dir;
  Montagem m(dir, 0);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string xml = [&] {
    std::ifstream f(std::string(s ? s : ".") + "/tests/fixtures/cte/cte_rodo_dv_errado_v400.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  // An unreadable file yields an empty text, which is caught here before it could look like a
  // loading error.
  ASSERT_FALSE(xml.empty());
  // The key ends in 3, while the weighted sum of its first 43 digits is 489, remainder 5 by 11,
  // which gives 6.
  const std::string chave = "35240312345678000195570010000001231000000013";
  ASSERT_TRUE(m.comp.Conhecimentos().LoadFromString(xml, true));
  auto& item = m.comp.Conhecimentos().Items(0);
  EXPECT_EQ(item.CTe().infCTe.Id, "CTe" + chave);
  // The XML the component holds must carry the same Id, so neither reading nor writing it again
  // may correct the digit.
  EXPECT_TRUE(Contem(item.XMLOriginal(), "Id=\"CTe" + chave + "\"")) << item.XMLOriginal().substr(0, 200);
  m.comp.Conhecimentos().ImprimirPDF();
  EXPECT_EQ(item.NomeArqPDF, dir.Str() + chave + "-cte.pdf");
  const std::string t = report_test::PdfText(item.NomeArqPDF);
  // The key is printed in groups of four; a recomputed one would end in "0000 0016", which the
  // next check rules out.
  EXPECT_TRUE(Contem(t, "3524 0312 3456 7800 0195 5700 1000 0001 2310 0000 0013")) << t;
  EXPECT_FALSE(Contem(t, "0000 0016")) << t;
}

// The print of a document read with other offsets shows the instants it holds,
// as the clock of the document's state: issue 10:00 at -04:00 is 11:00 in São
// Paulo, the receipt at 14:00:05 UTC is 11:00:05.
TEST(ImpressaoPeloComponente, DocumentoLidoComOutroFusoImprimeOMesmoInstante) {
  util::TTimeZoneConf tz;
  // This mode takes the offset from the document's state instead of the machine. It applies to the
  // whole process, so the default is put back at the end of the test.
  tz.SetModoDeteccao(util::TTimeZoneModoDeteccao::tzPCN);
  util::SetProcessTimeZone(tz);
  TempDir dir;
  Montagem m(dir, 0);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream f(std::string(s ? s : ".") + "/tests/fixtures/cte/cte_rodo_proc_fuso_v400.xml", std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(f)), {});
  ASSERT_TRUE(m.comp.Conhecimentos().LoadFromString(xml));
  m.comp.Conhecimentos().ImprimirPDF();
  const std::string t = report_test::PdfText(m.comp.Conhecimentos().Items(0).NomeArqPDF);
  // 10:00 at -04:00 is 14:00 UTC, and at -03:00 that is 11:00. The receipt, already in UTC, moves
  // back three hours to the same clock.
  EXPECT_TRUE(Contem(t, "10/03/2024 11:00:00")) << t;
  EXPECT_TRUE(Contem(t, "135240000000001 10/03/2024 11:00:05")) << t;
  // The hour as written in the file must not appear, which would mean that its offset had been
  // ignored.
  EXPECT_FALSE(Contem(t, "10/03/2024 10:00:00")) << t;
  util::SetProcessTimeZone(util::TTimeZoneConf());
}

// Here the printer works without a component: the voiding is read from its XML and passed in
// directly.
TEST(ImpressaoInutilizacao, ProcessedVoidingPrintsItsRangeStatusProtocolAndReason) {
  TempDir dir;
  cte::TinutCTe inut;
  ASSERT_TRUE(inut.LerXML(FixtureInut()));
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.Usuario = "OPERADOR";
  d.ImprimirINUTILIZACAOPDF(inut);
  // The name strings together state 35, the CNPJ, model 57, series 001 and the first and last
  // numbers, 10 and 15, in nine digits each.
  EXPECT_EQ(d.ArquivoPDF(), dir.Str() + "351234567800019557001000000010000000015-procInutCTe.pdf");
  const std::string t = report_test::PdfText(d.ArquivoPDF());
  // These texts cover the title, the test-environment notice, the numbers of the range, the
  // status, the protocol with its time, the reason and the footer. A failure prints the whole page
  // text to show what came out instead.
  for (const char* s : {"INUTILIZAÇÃO DE NUMERAÇÃO DO CT-E", "Não possui valor fiscal", "HOMOLOGAÇÃO - SEM VALOR FISCAL",
                        "35", "26", "57", "10 a 15", "102 - Inutilizacao de numero homologado",
                        "135260000077777 16/12/2026 10:31:02", "Numeracao pulada por falha no sistema emissor",
                        "Projeto VAZa - www.projetovaza.com.br - OPERADOR"})
    EXPECT_TRUE(Contem(t, s)) << s << "\n" << t;
  EXPECT_TRUE(Contem(report_test::PdfInfo(d.ArquivoPDF()), "Pages:           1"));
}

// One combination of system and user name, with the piece of footer text it must produce; the name
// becomes the suffix of the test.
struct RodapeInutCase {
  const char* name;
  std::string sistema, usuario, esperado;
};

class ImpressaoInutilizacaoRodape : public ::testing::TestWithParam<RodapeInutCase> {};

// The footer reads "system - user", and the fixed credit stands in when no system is given.
TEST_P(ImpressaoInutilizacaoRodape, NamesSystemAndUserOrKeepsTheCredit) {
  const auto& k = GetParam();
  TempDir dir;
  cte::TinutCTe inut;
  ASSERT_TRUE(inut.LerXML(FixtureInut()));
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.Sistema = k.sistema;
  d.Usuario = k.usuario;
  d.ImprimirINUTILIZACAOPDF(inut);
  const std::string t = report_test::PdfText(d.ArquivoPDF());
  EXPECT_TRUE(Contem(t, k.esperado)) << t;
  // With no user there must be no dangling dash after the credit.
  if (k.usuario.empty()) {
    EXPECT_FALSE(Contem(t, k.esperado + " -")) << "the credit alone, without a separator";
  }
}

// " - MARIA" in the second case checks just the user's part; the credit in front of it with a user
// is covered by the test that sets OPERADOR.
INSTANTIATE_TEST_SUITE_P(Cases, ImpressaoInutilizacaoRodape,
                         ::testing::Values(RodapeInutCase{"Neither", "", "", "Projeto VAZa - www.projetovaza.com.br"},
                                           RodapeInutCase{"UserOnly", "", "MARIA", " - MARIA"},
                                           RodapeInutCase{"Both", "DUNEL", "MARIA", "DUNEL - MARIA"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ImpressaoInutilizacao, TheComponentPrintsItsLoadedVoidingThroughItsPrinter) {
  TempDir dir;
  Montagem m(dir, 0);
  ASSERT_TRUE(m.comp.InutCTe().LerXML(FixtureInut()));
  m.dacte.Usuario = "OPERADOR";
  // Takes no argument: the component passes on the voiding loaded into its own InutCTe, and the
  // file name and texts must match those of the direct call to the printer.
  m.comp.ImprimirInutilizacaoPDF();
  EXPECT_EQ(m.dacte.ArquivoPDF(), dir.Str() + "351234567800019557001000000010000000015-procInutCTe.pdf");
  const std::string t = report_test::PdfText(m.dacte.ArquivoPDF());
  for (const char* s : {"INUTILIZAÇÃO DE NUMERAÇÃO DO CT-E", "HOMOLOGAÇÃO - SEM VALOR FISCAL", "10 a 15",
                        "102 - Inutilizacao de numero homologado", "135260000077777 16/12/2026 10:31:02",
                        "Numeracao pulada por falha no sistema emissor", "Projeto VAZa - www.projetovaza.com.br - OPERADOR"})
    EXPECT_TRUE(Contem(t, s)) << s << "\n" << t;
}
