// CT-e event reports read back with pdftotext.
#include "cte/evento.h"
#include "cte/model/document.h"
#include "print/dacte.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/report/test_tools.h"
#include "platform/util/dates/datetime.h"

namespace util = platform::util;
using report_test::TempDir;

namespace {

// The 44 digits embed values that CTe() below sets separately: issuer CNPJ 12345678000195, model
// 57 and number 000001234. File names, barcodes and printed text are compared with this key, so
// change them together.
const std::string kChave = "35261212345678000195570010000012341000012345";

// Appends a registered event to the batch and returns a reference to the stored item, so a test
// can fill in what its event type needs. The two-digit sequence at the end of the Id keeps two
// events on the same key apart, and with them their PDF names. tpAmb is left at its default, which
// the tests expect to print as production.
cte::evento::TInfEventoCollectionItem& Evento(cte::evento::TEventoCTe& ev, dfe::TpcnTpEvento tp, int seq) {
  auto& e = ev.Evento.New();
  e.InfEvento.tpEvento = tp;
  e.InfEvento.chCTe = kChave;
  e.InfEvento.nSeqEvento = seq;
  e.InfEvento.cOrgao = 35;
  e.InfEvento.Id = "ID110110" + kChave + util::IntToStrZero(seq, 2);
  e.InfEvento.dhEvento = util::EncodeDateTime(2026, 12, 16, 11, 0, 0);
  e.RetInfEvento.cStat = 135;
  e.RetInfEvento.xMotivo = "Evento registrado e vinculado a CT-e";
  e.RetInfEvento.nProt = "135260000099999";
  return e;
}

void CTe(cte::TCTe& c) {
  c.infCTe.Id = "CTe" + kChave;
  c.ide.modelo = 57;
  c.ide.nCT = 1234;
  c.emit.xNome = "TRANSPORTES HALVORIN LTDA";
  c.emit.CNPJ = "12345678000195";
  c.rem.xNome = "REMETENTE INDUSTRIA SA";
  c.ide.toma03.Toma = cte::TpcteTomador::tmRemetente;
}

bool Contem(const std::string& t, const std::string& s) { return t.find(s) != std::string::npos; }

}  // namespace

TEST(CTeEventoPrint, CorrectionLetterWithItsDocumentAndCorrections) {
  TempDir dir;
  cte::evento::TEventoCTe ev;
  // This reference is read again after a second event has been added, so the collection has to
  // keep earlier items in place when it grows.
  auto& cce = Evento(ev, dfe::TpcnTpEvento::teCCe, 1);
  for (int k = 1; k <= 2; ++k) {
    auto& it = cce.InfEvento.detEvento.infCorrecao.New();
    it.grupoAlterado = "compl";
    it.campoAlterado = "xObs";
    it.valorAlterado = "NOVA OBSERVACAO " + std::to_string(k);
    it.nroItemAlterado = k;
  }
  // The second event differs from the first by its sequence and by running in homologation, so one
  // print call must give each event its own environment text.
  Evento(ev, dfe::TpcnTpEvento::teCCe, 2).InfEvento.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  cte::TCTe c;
  CTe(c);
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.ImprimirEVENTOPDF(ev, &c);
  // The expected name is the digits of the Id: "ID" is dropped, leaving 110110, the key and 01.
  const std::string primeiro = dir.Str() + util::OnlyNumber(cce.InfEvento.Id) + "-procEventoCTe.pdf";
  const std::string segundo = dir.Str() + util::OnlyNumber(ev.Evento[1].InfEvento.Id) + "-procEventoCTe.pdf";
  // One call writes a file per event, and the printer reports both paths in event order, separated
  // by CRLF.
  EXPECT_EQ(d.ArquivoPDF(), primeiro + "\r\n" + segundo);
  const std::string t = report_test::PdfText(primeiro);
  for (const char* s : {"CARTA DE CORREÇÃO ELETRÔNICA", "CONDIÇÕES DE USO", "Art. 58-B", "CORREÇÃO",
                        "NOVA OBSERVACAO 1", "NOVA OBSERVACAO 2", "xObs", "TRANSPORTES HALVORIN LTDA",
                        "REMETENTE INDUSTRIA SA", "3526 1212 3456 7800 0195", "135260000099999", "PRODUÇÃO"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
  EXPECT_TRUE(Contem(report_test::DecodeSymbols(primeiro, dir.Str()), "CODE-128:" + kChave));
  EXPECT_TRUE(Contem(report_test::PdfText(segundo), "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
}

TEST(CTeEventoPrint, CancellationWithoutDocumentShowsItsDescriptionOnly) {
  TempDir dir;
  cte::evento::TEventoCTe ev;
  auto& canc = Evento(ev, dfe::TpcnTpEvento::teCancelamento, 1);
  // This protocol differs from the 135260000099999 that Evento() puts in the reply, so the
  // description line checked below has to take the cancelled CT-e's own number.
  canc.InfEvento.detEvento.nProt = "135260000012345";
  canc.InfEvento.detEvento.xJust = "ERRO NA EMISSAO DO DOCUMENTO";
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.ImprimirEVENTOPDF(ev);
  const std::string t = report_test::PdfText(d.ArquivoPDF());
  // The key is searched for here as 44 unbroken digits, not in groups of four.
  for (const char* s : {"CANCELAMENTO", "DESCRIÇÃO", "Protocolo do CTe Cancelado: 135260000012345",
                        "ERRO NA EMISSAO DO DOCUMENTO", kChave.c_str()})
    EXPECT_TRUE(Contem(t, s)) << s;
  // With no document passed there are no parties to show, and a cancellation has no corrections
  // block.
  for (const char* s : {"CORREÇÃO", "EMITENTE", "TOMADOR DO SERVIÇO"}) EXPECT_FALSE(Contem(t, s)) << s;
}

// An event printed alone names its document by the key it carries,
// whatever the type of the event.
TEST(CTeEventoPrint, EventWithoutItsDocumentShowsTheKeyItCarries) {
  for (const auto tp : {dfe::TpcnTpEvento::teCCe, dfe::TpcnTpEvento::tePrestDesacordo}) {
    // Both event types get the same Id and so the same file name; a fresh directory for each pass
    // keeps their PDFs apart.
    TempDir dir;
    cte::evento::TEventoCTe ev;
    Evento(ev, tp, 1).InfEvento.detEvento.xOBS = "SERVICO NAO CONTRATADO";
    print::TVAZaCTeDACTeRL d;
    d.MostraStatus = false;
    d.SetPathPDF(dir.Str());
    d.ImprimirEVENTOPDF(ev);
    const std::string t = report_test::PdfText(d.ArquivoPDF());
    EXPECT_TRUE(Contem(t, "3526 1212 3456 7800 0195 5700 1000 0012 3410 0001 2345")) << t;
    EXPECT_TRUE(Contem(t, "Chave de acesso"));
    EXPECT_FALSE(Contem(t, "EMITENTE")) << "no document: no issuer";
  }
}

namespace {

// Repeats the words until there are at least n characters, cuts to exactly n and turns a trailing
// space into X, so the last character is visible. "SAO JOSE DOS CAMPOS DO VALE" takes 28
// characters with its space; at 60, two copies leave four, "SAO ", which becomes "SAOX". n must be
// at least 1, because back() needs a non-empty string.
std::string Longo(const std::string& palavras, size_t n) {
  std::string s;
  while (s.size() < n) s += palavras + " ";
  s.resize(n);
  if (s.back() == ' ') s.back() = 'X';
  return s;
}

}  // namespace

// The parties and the corrections as long as the layout allows: each
// correction's row grows with its longest column and no word of the page is
// drawn over another.
TEST(CTeEventoPrint, LongPartiesAndCorrectionsOverlapNothing) {
  TempDir dir;
  cte::evento::TEventoCTe ev;
  auto& cce = Evento(ev, dfe::TpcnTpEvento::teCCe, 1);
  for (int k = 1; k <= 3; ++k) {
    auto& it = cce.InfEvento.detEvento.infCorrecao.New();
    it.grupoAlterado = Longo("GRUPO ALTERADO", 20);
    it.campoAlterado = Longo("CAMPO ALTERADO", 20);
    // Just the middle correction is long, so item 3 lands in the right place only if row 2 grew to
    // hold its whole value.
    it.valorAlterado = k == 2 ? Longo("VALOR CORRIGIDO DO CAMPO NO DOCUMENTO", 500) : "VALOR CURTO " + std::to_string(k);
    it.nroItemAlterado = k;
  }
  cte::TCTe c;
  CTe(c);
  c.emit.xNome = Longo("TRANSPORTADORA RODOVIARIA HALVORIN DE CARGAS", 60);
  auto& e = c.emit.enderEmit;
  e.xLgr = Longo("RODOVIA PRESIDENTE DUTRA PISTA MARGINAL", 60);
  e.nro = Longo("KM DUZENTOS E TRINTA", 60);
  e.xBairro = Longo("DISTRITO INDUSTRIAL DO VALE", 60);
  e.xMun = Longo("SAO JOSE DOS CAMPOS DO VALE", 60);
  c.rem.xNome = Longo("REMETENTE TRANSPORTES E LOGISTICA INTEGRADA", 60);
  c.rem.enderReme.xLgr = Longo("AVENIDA DOS BANDEIRANTES DO PLANALTO PAULISTA", 255);
  c.rem.enderReme.nro = Longo("QUADRA SETE LOTE DOZE", 60);
  c.rem.enderReme.xBairro = Longo("JARDIM DAS INDUSTRIAS REUNIDAS", 60);
  c.rem.enderReme.xMun = Longo("SAO JOAO DA BOA VISTA DO NORTE", 60);
  print::TVAZaCTeDACTeRL d;
  d.MostraStatus = false;
  d.SetPathPDF(dir.Str());
  d.ImprimirEVENTOPDF(ev, &c);
  const std::string pdf = d.ArquivoPDF();
  const std::string t = report_test::PdfText(pdf);
  for (const char* s : {"VALOR CURTO 1", "VALOR CURTO 3", "HALVORIN", "BANDEIRANTES"}) EXPECT_TRUE(Contem(t, s)) << s;
  const auto sobrepostas = report_test::OverlappingWords(pdf);
  std::string lista;
  // The failure message lists at most 15 pairs, while the count beside it is the full one.
  for (size_t k = 0; k < sobrepostas.size() && k < 15; ++k) lista += sobrepostas[k] + "\n";
  EXPECT_TRUE(sobrepostas.empty()) << sobrepostas.size() << " overlapping pairs, the first:\n" << lista;
  // Item 3 sits below the whole of item 2's value, on its own row.
  const auto palavras = report_test::WordBoxes(pdf);
  // Both start at zero, so if item 3's number is not found, item3 stays 0 and the final comparison
  // fails.
  double fimValor2 = 0, item3 = 0;
  for (const auto& w : palavras) {
    // The 500 characters hold the phrase thirteen times and then "VALORX", so the lowest of these
    // two words marks the end of the wrapped value to within a word. Larger y means further down
    // the page.
    if (w.text == "DOCUMENTO" || w.text == "CORRIGIDO") fimValor2 = std::max(fimValor2, w.y1);
    // The x0 bound accepts a lone 3 near the left edge, where the item numbers stand, and ignores
    // one printed further right.
    if (w.text == "3" && w.x0 < 60) item3 = w.y0;
  }
  EXPECT_GT(item3, fimValor2) << "the third item's number is level with the second item's value";
}
