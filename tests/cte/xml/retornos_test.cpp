// The answer readers over small answers of each kind, garbage included.
#include "cte/xml/retornos.h"

#include <gtest/gtest.h>

#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace {

// Builds small XML answers from text helpers and hands them to TRetConsSitCTe and TretEnvCTe, the
// text going into Leitor.Arquivo before LerXml is called. The table tests compare the return value
// and the fields left behind, so a refused answer also has its resulting state pinned down.
// Further tests check a full answer field by field and the reading of two answers in a row with
// one reader. kChave is the key placed in the protocols, and it is the one the accepted rows
// expect unless a cancellation brings another.
const std::string kChave = "35261212345678000195570010000000011000000010";

// Builds a protocol whose status is chosen apart from that of the answer around it, so a row can
// pair answer 101 with protocol 100. The text of extra goes in after infProt, as its sibling
// inside protCTe.
std::string Protocolo(int cStat, const std::string& extra = "") {
  return "<protCTe versao=\"4.00\"><infProt Id=\"CTe135\"><tpAmb>2</tpAmb><verAplic>SP-1</verAplic><chCTe>" + kChave +
         "</chCTe><dhRecbto>2026-12-16T10:20:30-03:00</dhRecbto><nProt>135260000000001</nProt><digVal>dv=</digVal>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt>" + extra +
         "</protCTe>";
}

// Derives the reason from the status, so 217 gives "Motivo 217". The verAplic here is SP-2 against
// SP-1 in the protocol, which makes a mix-up of the two levels show.
std::string Resposta(int cStat, const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitCTe versao=\"4.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb><verAplic>SP-2</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>Motivo " + std::to_string(cStat) + "</xMotivo><cUF>35</cUF>" + corpo +
         "</retConsSitCTe>";
}

// The sequence number is the one thing that differs between two events, which lets a test tell
// them apart by their text.
std::string Evento(const std::string& n) {
  return "<procEventoCTe versao=\"4.00\"><eventoCTe><infEvento><nSeqEvento>" + n +
         "</nSeqEvento></infEvento></eventoCTe></procEventoCTe>";
}

struct CasoSit {
  const char* nome;
  std::string xml;
  bool lido;
  int cStat;
  // Status inside the protocol, 0 where the reader is expected to fill none.
  int protcStat;
  std::string chCTe;
  // Tells whether the protocol's text was kept. It is separate from protcStat because the
  // malformed date row keeps the text while the status stays 0.
  bool temProtocolo;
  // Compared just for answers that are read; a refused row carries 0 here without it being
  // checked.
  int eventos;
};

TEST(TRetConsSitCTe, LeCadaTipoDeResposta) {
  // This key ends in 20 where kChave ends in 10, so the cancelled row proves that chCTe comes from
  // infCanc when both are present.
  const std::string cancelamento =
      "<infCanc Id=\"ID135\"><tpAmb>2</tpAmb><cStat>101</cStat><xMotivo>Cancelado</xMotivo><cUF>35</cUF><chCTe>"
      "35261212345678000195570010000000021000000020</chCTe><dhRecbto>2026-12-16T11:00:00</dhRecbto>"
      "<nProt>9</nProt></infCanc>";
  // The outer status decides whether a protocol is taken: 218 arrives with a protocol of status
  // 100, yet the row expects no protocol and still one event. LerXml gives true for rejections
  // too, as it reports that the answer was read and not that it was favourable.
  const CasoSit casos[] = {
      {"autorizado", Resposta(100, Protocolo(100)), true, 100, 100, kChave, true, 0},
      {"autorizado fora de prazo", Resposta(150, Protocolo(150)), true, 150, 150, kChave, true, 0},
      {"cancelado com eventos", Resposta(101, Protocolo(100) + cancelamento + Evento("1") + Evento("2")), true, 101,
       100, "35261212345678000195570010000000021000000020", true, 2},
      {"rejeitado", Resposta(217, ""), true, 217, 0, "", false, 0},
      {"rejeitado com eventos", Resposta(218, Protocolo(100) + Evento("1")), true, 218, 0, "", false, 1},
      // The same answer in another layout's namespace is refused, nothing read.
      {"namespace estranho",
       platform::util::ReplaceFirst(Resposta(100, Protocolo(100)), "portalfiscal.inf.br/cte", "portalfiscal.inf.br/nfe"),
       false, 0, 0, "", false, 0},
      {"lixo", "<html><body>502 Bad Gateway</body></html>", false, 0, 0, "", false, 0},
      {"vazio", "", false, 0, 0, "", false, 0},
      {"data malformada", Resposta(100, "<protCTe><infProt><dhRecbto>20x6-1</dhRecbto></infProt></protCTe>"), false,
       100, 0, "", true, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new reader for each row keeps the fields of one answer out of the checks of the next.
    cte::TRetConsSitCTe r;
    r.Leitor.Arquivo = c.xml;
    EXPECT_EQ(r.LerXml(), c.lido);
    EXPECT_EQ(r.cStat, c.cStat);
    EXPECT_EQ(r.protCTe.cStat, c.protcStat);
    EXPECT_EQ(r.chCTe, c.chCTe);
    EXPECT_EQ(!r.XMLprotCTe.empty(), c.temProtocolo);
    if (c.lido) {
      ASSERT_NE(r.procEventoCTe, nullptr);
      EXPECT_EQ(r.procEventoCTe->Count(), c.eventos);
    }
  }
}

TEST(TRetConsSitCTe, ProtocoloCompletoEEventosComSeuTexto) {
  cte::TRetConsSitCTe r;
  // The escaped ampersand separates the two views of a protocol: XMLprotCTe must keep "&amp;amp;"
  // as received, while xMsg must hold the decoded "&".
  std::string prot = Protocolo(100, "<infFisco><cMsg>12</cMsg><xMsg>Aviso &amp; nota</xMsg></infFisco>");
  r.Leitor.Arquivo = Resposta(100, prot + Evento("1") + Evento("2"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.versao, "4.00");
  EXPECT_EQ(r.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
  EXPECT_EQ(r.verAplic, "SP-2");
  EXPECT_EQ(r.xMotivo, "Motivo 100");
  EXPECT_EQ(r.cUF, 35);
  EXPECT_EQ(r.XMLprotCTe, prot);
  EXPECT_EQ(r.protCTe.Id, "CTe135");
  EXPECT_EQ(r.protCTe.verAplic, "SP-1");
  EXPECT_EQ(r.protCTe.nProt, "135260000000001");
  EXPECT_EQ(r.protCTe.digVal, "dv=");
  // The expected value is the clock time written in the answer, 10:20:30, with no hours added for
  // its -03:00 offset.
  EXPECT_EQ(r.protCTe.dhRecbto, platform::util::EncodeDateTime(2026, 12, 16, 10, 20, 30));
  EXPECT_EQ(r.protCTe.cMsg, 12);
  EXPECT_EQ(r.protCTe.xMsg, "Aviso & nota");
  // Stops the test on a wrong count, before the items are indexed.
  ASSERT_EQ(r.procEventoCTe->Count(), 2);
  EXPECT_EQ(r.procEventoCTe->Items(0).XML, Evento("1"));
  EXPECT_EQ(r.procEventoCTe->Items(1).XML, Evento("2"));
}

// The same reader serves every answer of a service: a protocol of an earlier
// answer must not be taken for the protocol of a later one that has none.
TEST(TRetConsSitCTe, ProtocoloDeRespostaAnteriorNaoFica) {
  cte::TRetConsSitCTe r;
  r.Leitor.Arquivo = Resposta(100, Protocolo(100));
  ASSERT_TRUE(r.LerXml());
  // The reader is reused on purpose: the second LerXml has to clear what the first one stored.
  r.Leitor.Arquivo = Resposta(217, "");
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.XMLprotCTe, "");
  EXPECT_EQ(r.protCTe.cStat, 0);
}

struct CasoEnv {
  const char* nome;
  std::string xml;
  bool lido;
  std::string versao, nRec;
  int cStat, tMed;
};

TEST(TretEnvCTe, LeARespostaDoLote) {
  // The first two rows spell the root retEnviCte and retEnviCTe, and both must be read. An absent
  // tMed or nRec is expected as 0 or as empty text, as in the rejection without a receipt.
  const CasoEnv casos[] = {
      {"recebido", "<retEnviCte versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>X</verAplic><cStat>103</cStat>"
                   "<xMotivo>Lote recebido</xMotivo><infRec><nRec>351000000000001</nRec>"
                   "<dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><tMed>3</tMed></infRec></retEnviCte>",
       true, "3.00", "351000000000001", 103, 3},
      {"outra caixa", "<retEnviCTe versao=\"3.00\"><cStat>103</cStat><infRec><nRec>7</nRec></infRec></retEnviCTe>",
       true, "3.00", "7", 103, 0},
      {"rejeitado sem recibo", "<retEnviCte versao=\"3.00\"><cStat>225</cStat></retEnviCte>", true, "3.00", "", 225, 0},
      {"lixo", "not xml at all", false, "", "", 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    cte::TretEnvCTe r;
    r.Leitor.Arquivo = c.xml;
    EXPECT_EQ(r.LerXml(), c.lido);
    EXPECT_EQ(r.versao, c.versao);
    EXPECT_EQ(r.cStat, c.cStat);
    EXPECT_EQ(r.infRec.nRec, c.nRec);
    EXPECT_EQ(r.infRec.tMed, c.tMed);
  }
}

}  // namespace
