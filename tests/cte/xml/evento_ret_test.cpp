// The reader of the texts that carry events: the service's answers, the
// processed event (checked against its official schema first) and the
// texts it must refuse.
#include <gtest/gtest.h>

#include "cte/evento.h"
#include "cte/xml/evento_ret.h"
#include "cte/support/evento_test_support.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

using namespace cte::evento;
using namespace cte_evento_test;
using dfe::TpcnTpEvento;
namespace pu = platform::util;

namespace {

// The answer's infEvento for one event of the test key.
std::string InfEventoResposta(int cStat, const std::string& xMotivo, const std::string& nProt = "135260000012346",
                              int seq = 1) {
  // Written without white space between elements, because the tests compare this text literally
  // with the XML the reader keeps. The event type is fixed at 110110, which reads as teCCe,
  // whatever the caller passes.
  return "<infEvento Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cOrgao>35</cOrgao>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chCTe>" + Chave() +
         "</chCTe><tpEvento>110110</tpEvento><xEvento>Carta de Correcao</xEvento><nSeqEvento>" +
         std::to_string(seq) + "</nSeqEvento><dhRegEvento>2026-12-16T10:31:05-03:00</dhRegEvento><nProt>" + nProt +
         "</nProt></infEvento>";
}

std::string Resposta(const std::string& raiz, const std::string& corpo) {
  // The namespace is declared on the root alone, so the event inside inherits it and its own text
  // stays free of it.
  return "<" + raiz + " versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" + corpo + "</" + raiz + ">";
}

bool Ler(TRetEventoCTe& r, const std::string& xml) {
  // Arquivo receives the XML text itself, not a file name. The result is false both for a text
  // with nothing to read and for a reading that stopped halfway, so tests check the items as well.
  r.Leitor.Arquivo = xml;
  return r.LerXml();
}

}  // namespace

namespace {
struct CasoResposta {
  int cStat;
  const char* xMotivo;
};
}  // namespace

TEST(EventoResposta, AnswersReadAsTheyCome) {
  // Registered and linked; registered but not linked; a rejection (no protocol is given).
  for (const CasoResposta& c : {CasoResposta{135, "Evento registrado e vinculado a CT-e"},
                                CasoResposta{136, "Evento registrado, mas nao vinculado a CT-e"},
                                CasoResposta{631, "Rejeicao: Duplicidade de evento"}}) {
    std::string inf = InfEventoResposta(c.cStat, c.xMotivo);
    // Taken out of inf itself, so the comparison with the kept XML below expects a text without
    // nProt too.
    if (c.cStat > 136) inf = pu::ReplaceAll(inf, "<nProt>135260000012346</nProt>", "");
    TRetEventoCTe r;
    ASSERT_TRUE(Ler(r, Resposta("retEventoCTe", inf))) << c.cStat;
    EXPECT_EQ(r.versao, "4.00");
    // The root of this answer has no status of its own; the value comes from the event inside it.
    EXPECT_EQ(r.cStat, c.cStat);
    EXPECT_EQ(r.xMotivo, c.xMotivo);
    EXPECT_EQ(r.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
    EXPECT_TRUE(r.InfEvento.Id.empty());  // no event part
    ASSERT_EQ(r.retEvento.Count(), 1);
    const auto& i = r.retEvento.Items(0).RetInfEvento;
    EXPECT_EQ(i.cStat, c.cStat);
    EXPECT_EQ(i.chCTe, Chave());
    EXPECT_EQ(i.tpEvento, TpcnTpEvento::teCCe);
    EXPECT_EQ(i.verAplic, "SP-CTe-2026");
    EXPECT_EQ(i.cOrgao, 35);
    EXPECT_EQ(i.nSeqEvento, 1);
    // The time is expected as written, 10:31:05, without applying the -03:00 offset.
    EXPECT_EQ(i.dhRegEvento, pu::EncodeDateTime(2026, 12, 16, 10, 31, 5));
    EXPECT_EQ(i.nProt, c.cStat > 136 ? "" : "135260000012346");
    // The reader must keep the infEvento text unchanged, not a version rebuilt from the fields.
    EXPECT_EQ(i.XML, inf);
  }
}

TEST(EventoResposta, BatchAnswerGivesOneItemPerEventAndTheLastStatus) {
  TRetEventoCTe r;
  // Three results in one answer, with different statuses, protocols and sequence numbers, so that
  // a mixed-up or dropped item would be noticed.
  ASSERT_TRUE(Ler(r, Resposta("retEnvEvento", InfEventoResposta(135, "um", "135260000000001", 1) +
                                                  InfEventoResposta(136, "dois", "135260000000002", 2) +
                                                  InfEventoResposta(631, "tres", "135260000000003", 3))));
  ASSERT_EQ(r.retEvento.Count(), 3);
  EXPECT_EQ(r.retEvento.Items(1).RetInfEvento.nProt, "135260000000002");
  EXPECT_EQ(r.retEvento.Items(2).RetInfEvento.nSeqEvento, 3);
  // The overall status is that of the last event read. Here it is 631 although the first two were
  // registered, so a caller has to look at the items to know the result of each event.
  EXPECT_EQ(r.cStat, 631);
  EXPECT_EQ(r.xMotivo, "tres");
}

TEST(EventoResposta, TextsWithoutAnEventOrAnAnswer) {
  TRetEventoCTe nada;
  // The text holds a cStat, but its root is not an event answer, so nothing is taken from it.
  EXPECT_FALSE(Ler(nada, "<retConsSitCTe versao=\"4.00\"><cStat>100</cStat></retConsSitCTe>"));
  EXPECT_EQ(nada.retEvento.Count(), 0);

  TRetEventoCTe vazia;  // an answer root with no item still gives one, empty
  EXPECT_TRUE(Ler(vazia, Resposta("retEventoCTe", "")));
  ASSERT_EQ(vazia.retEvento.Count(), 1);
  EXPECT_EQ(vazia.retEvento.Items(0).RetInfEvento.cStat, 0);

  TRetEventoCTe ruim;  // a date that is no date stops the reading with what was read
  // One letter replaces a digit of the month. In the text cStat comes before dhRegEvento, so it
  // has already been read when the date fails, and the item with its 135 remains.
  std::string inf = pu::ReplaceAll(InfEventoResposta(135, "ok"), "2026-12-16T10:31:05", "2026-1x-16T10:31:05");
  EXPECT_FALSE(Ler(ruim, Resposta("retEventoCTe", inf)));
  ASSERT_EQ(ruim.retEvento.Count(), 1);
  EXPECT_EQ(ruim.retEvento.Items(0).RetInfEvento.cStat, 135);
}

TEST(EventoResposta, ProcessedEventReadsBothPartsAndTheSignature) {
  FusoPorUF();
  test_support::TempDir tmp;
  TEventoCTe ev;
  ev.Versao = "4.00";
  auto& i = ev.Evento.New().InfEvento;
  i.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  i.CNPJ = "12345678000195";
  i.chCTe = Chave();
  i.dhEvento = pu::EncodeDateTime(2026, 12, 16, 10, 30, 0);
  i.tpEvento = TpcnTpEvento::teComprEntrega;
  i.nSeqEvento = 1;
  auto& d = i.detEvento;
  d.UF = "SP";
  d.nProt = "135260000012345";
  d.dhEntrega = pu::EncodeDateTime(2026, 12, 16, 8, 0, 0);
  d.nDoc = "12345678909";
  d.xNome = "Recebedor";
  d.hashEntrega = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  d.dhHashEntrega = d.dhEntrega;
  d.infEntrega.New().chNFe = "35261212345678000195550010000001231000000010";
  d.infEntrega.New().chNFe = "35261212345678000195550010000001241000000015";
  ASSERT_TRUE(ev.GerarXML()) << ev.Gerador.ListaDeAlertas[0];
  // The event is signed first and wrapped later. Its XML declaration has to go, because a
  // declaration is not allowed in the middle of a document.
  const std::string evento = SemDeclaracao(Assinar(ev.Gerador.ArquivoFormatoXML));
  const std::string resposta = InfEventoResposta(135, "Evento registrado e vinculado a CT-e");

  // The envelope as it is saved: the event as sent, the answer as received.
  const std::string proc = "<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" + evento +
                           "<retEventoCTe versao=\"4.00\">" + resposta + "</retEventoCTe></procEventoCTe>";
  std::string out;
  // Exit code 0 means the text is valid. It is checked before reading, so a failure further down
  // points at the reader and not at the sample.
  ASSERT_EQ(Xmllint(proc, Schema("procEventoCTe_v4.00.xsd"), tmp, &out), 0) << out;

  TRetEventoCTe r;
  ASSERT_TRUE(Ler(r, proc));
  // The Id is built from the type code, the key and the sequence number in three digits: ID,
  // 110180, the key, 001.
  EXPECT_EQ(r.InfEvento.Id, "ID110180" + Chave() + "001");
  EXPECT_EQ(r.InfEvento.tpEvento, TpcnTpEvento::teComprEntrega);
  EXPECT_EQ(r.InfEvento.dhEvento, pu::EncodeDateTime(2026, 12, 16, 10, 30, 0));
  ASSERT_EQ(r.InfEvento.detEvento.infEntrega.Count(), 2);
  // The second delivery entry is checked, which shows that the list was read beyond its first item
  // and kept its order.
  EXPECT_EQ(r.InfEvento.detEvento.infEntrega.Items(1).chNFe, "35261212345678000195550010000001241000000015");
  EXPECT_EQ(r.InfEvento.detEvento.xNome, "Recebedor");
  // The signature refers to the event by its Id after a "#", so the two must stay in step.
  EXPECT_EQ(r.signature.URI, "#" + r.InfEvento.Id);
  // The digest read must be one that stands in the signed text, since its value is not known
  // beforehand.
  EXPECT_NE(evento.find("<DigestValue>" + r.signature.DigestValue + "</DigestValue>"), std::string::npos);
  EXPECT_FALSE(r.signature.X509Certificate.empty());
  ASSERT_EQ(r.retEvento.Count(), 1);
  // The answer's text is the same as when it arrives alone, even though it now sits deeper and
  // takes its namespace from the outer root.
  EXPECT_EQ(r.retEvento.Items(0).RetInfEvento.XML, resposta);
  EXPECT_EQ(r.cStat, 135);

  // Through the event batch: the answer lands in the item's answer record.
  TEventoCTe lido;
  ASSERT_TRUE(lido.LerXMLFromString(proc));
  // In the event batch the protocol and status are reached through the event item itself, not
  // through a separate list of answers as in TRetEventoCTe.
  EXPECT_EQ(lido.Evento.Items(0).RetInfEvento.nProt, "135260000012346");
  EXPECT_EQ(lido.Evento.Items(0).RetInfEvento.cStat, 135);
  EXPECT_EQ(lido.Evento.Items(0).InfEvento.cOrgao, 35);
}
