// The query requests, checked by their schemas, and the answer readers.
#include <gtest/gtest.h>

#include "mdfe/xml/consultas.h"
#include "mdfe/support/test_support.h"

namespace {

using namespace mdfe_test;

// Each call passes the same arguments, so every test gets one identical 44-digit key and can
// compare against a fresh call. It is made of 35, 2612, the issuer's CNPJ, model 58, series 001,
// number 000001234, emission type 1, code 31415926 and a check digit.
std::string ChaveMDFe() {
  return dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 16), kCNPJEmitente, 1, 1234, 1, 31415926, 58);
}

TEST(ConsSitMDFe, PedidoValidoEChaveCurta) {
  TConsSitMDFe c;
  c.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  c.chMDFe = ChaveMDFe();
  c.Versao = "3.00";
  EXPECT_TRUE(c.GerarXML());
  std::string saida;
  EXPECT_TRUE(ValidarXSD(c.Gerador.ArquivoFormatoXML, "consSitMDFe_v3.00.xsd", saida)) << saida;

  // 43 digits: the check digit is cut off. The same request object is written a second time, so
  // the result and alerts below belong to this second run.
  c.chMDFe = ChaveMDFe().substr(0, 43);
  // The alert text searched for below is in this layout, so it has to be set before GerarXML runs.
  c.Gerador.Opcoes.FormatoAlerta = kFormatoAlerta;
  EXPECT_FALSE(c.GerarXML());
  // A false result does not mean an empty text: the element with the bad key is still written and
  // the root is closed.
  EXPECT_NE(c.Gerador.ArquivoFormatoXML.find("</chMDFe></consSitMDFe>"), std::string::npos);
  EXPECT_TRUE(TemAlerta(c.Gerador.ListaDeAlertas, "CP05|chMDFe||Chave do MDFe inválida"))
      << Alertas(c.Gerador.ListaDeAlertas);
  // One bad value raises two alerts, one for the key itself and one with the kMsgMenor text.
  EXPECT_TRUE(TemAlerta(c.Gerador.ListaDeAlertas, std::string(dfe::kMsgMenor)));
}

TEST(ConsMDFeNaoEnc, DocumentoDoEmitente) {
  // The document decides the element: kCPF goes into CPF, a CNPJ into CNPJ. The third case has
  // punctuation that must be dropped, so 11.222.333/0001-81 is written as the plain digits of
  // kCNPJEmitente.
  struct Caso { std::string doc; std::string esperado; } casos[] = {
      {kCPF, std::string("<CPF>") + kCPF + "</CPF>"},
      {kCNPJEmitente, std::string("<CNPJ>") + kCNPJEmitente + "</CNPJ>"},
      {"11.222.333/0001-81", std::string("<CNPJ>") + kCNPJEmitente + "</CNPJ>"},
  };
  for (const auto& c : casos) {
    TConsMDFeNaoEnc n;
    n.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
    n.CNPJCPF = c.doc;
    n.Versao = "3.00";
    n.Gerador.Opcoes.RetirarAcentos = false;  // as the service sends it
    EXPECT_TRUE(n.GerarXML()) << c.doc << Alertas(n.Gerador.ListaDeAlertas);
    const std::string xml = n.Gerador.ArquivoFormatoXML;
    // Searching for both elements as one string also checks that the document comes directly after
    // xServ.
    EXPECT_NE(xml.find("<xServ>CONSULTAR NÃO ENCERRADOS</xServ>" + c.esperado), std::string::npos) << xml;
    std::string saida;
    EXPECT_TRUE(ValidarXSD(xml, "consMDFeNaoEnc_v3.00.xsd", saida)) << saida;
  }
}

// The status picks the path through the reader: with 100 and 132 the tests expect the protocol to
// be read, with 217 they expect it to be left alone. The groups in resto go after cUF, just before
// the root closes.
std::string RetConsSit(int cStat, const std::string& resto) {
  return std::string("<retConsSitMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
         "\"><tpAmb>2</tpAmb><verAplic>SVRS1</verAplic><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>Motivo</xMotivo><cUF>35</cUF>" + resto + "</retConsSitMDFe>";
}
// Kept on one line without white space because a test compares XMLprotMDFe with this text byte for
// byte. With fisco the infFisco group follows infProt, inside protMDFe.
std::string Protocolo(bool fisco) {
  return "<protMDFe versao=\"3.00\"><infProt Id=\"MDFe935260000012345\"><tpAmb>2</tpAmb><verAplic>SVRS2</verAplic>"
         "<chMDFe>" + ChaveMDFe() + "</chMDFe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
         "<nProt>935260000012345</nProt><digVal>3q2+7w==</digVal><cStat>100</cStat>"
         "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt>" +
         std::string(fisco ? "<infFisco><cMsg>7</cMsg><xMsg>Aviso do fisco</xMsg></infFisco>" : "") + "</protMDFe>";
}
// The event type stands only in the request half, in its Id and in tpEvento, and nProt only in the
// retEventoMDFe half. A test that checks both therefore shows that both halves were read.
std::string ProcEvento(const std::string& tp, const std::string& nProt) {
  return std::string("<procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID") + tp +
         ChaveMDFe() + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>" + kCNPJEmitente + "</CNPJ><chMDFe>" +
         ChaveMDFe() + "</chMDFe><dhEvento>2026-12-17T08:00:00-03:00</dhEvento><tpEvento>" + tp +
         "</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"3.00\"></detEvento></infEvento>"
         "</eventoMDFe><retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat><nProt>" +
         nProt + "</nProt></infEvento></retEventoMDFe></procEventoMDFe>";
}

TEST(RetConsSitMDFe, EncerradoLeProtocoloInfraEEventos) {
  TRetConsSitMDFe r;
  r.Leitor.Arquivo = RetConsSit(132, Protocolo(true) +
                                         "<procInfraSA><nProtDTe>123</nProtDTe>"
                                         "<dhProt>2026-12-17T08:00:05-03:00</dhProt></procInfraSA>" +
                                         ProcEvento("110112", "935260000000001") +
                                         ProcEvento("110114", "935260000000002"));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.versao, "3.00");
  EXPECT_EQ(r.cStat, 132);
  EXPECT_EQ(r.cUF, 35);
  // The envelope writes no chMDFe of its own; the key compared here sits inside the nested
  // protocol and event groups.
  EXPECT_EQ(r.chMDFe, ChaveMDFe());
  EXPECT_EQ(r.protMDFe.nProt, "935260000012345");
  EXPECT_EQ(r.protMDFe.cStat, 100);
  EXPECT_EQ(r.protMDFe.dhRecbto, pu::EncodeDateTime(2026, 12, 16, 10, 31, 2));
  EXPECT_EQ(r.protMDFe.cMsg, 7);
  EXPECT_EQ(r.protMDFe.xMsg, "Aviso do fisco");
  // Besides the parsed fields, the reader keeps the protocol's own text unchanged, infFisco
  // included.
  EXPECT_EQ(r.XMLprotMDFe, Protocolo(true));
  EXPECT_EQ(r.procInfraSA.nProtDTe, "123");
  // An assertion that stops the test, since the next lines index into the list.
  ASSERT_EQ(r.procEventoMDFe.Count(), 2);
  EXPECT_EQ(r.procEventoMDFe.Items(0).RetEventoMDFe.InfEvento.tpEvento, dfe::TpcnTpEvento::teEncerramento);
  EXPECT_EQ(r.procEventoMDFe.Items(1).RetEventoMDFe.retEvento.Items(0).RetInfEvento.nProt, "935260000000002");

  // Without infFisco the message is cleared.
  r.Leitor.Arquivo = RetConsSit(100, Protocolo(false));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.protMDFe.cMsg, 0);
  EXPECT_EQ(r.protMDFe.xMsg, "");
  // The same reader held two events from the first answer; this one carries none, so the list must
  // have been emptied.
  EXPECT_EQ(r.procEventoMDFe.Count(), 0);
}

TEST(RetConsSitMDFe, RejeicaoNaoTocaNoProtocolo) {
  TRetConsSitMDFe r;
  // Marker values set before reading: they tell a field the reader left alone from one it cleared.
  r.protMDFe.nProt = "anterior";
  r.procEventoMDFe.New();
  // The answer does carry a protocol with its own nProt, so "anterior" can only survive if status
  // 217 makes the reader pass over it.
  r.Leitor.Arquivo = RetConsSit(217, Protocolo(false));
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 217);
  EXPECT_EQ(r.protMDFe.nProt, "anterior");
  EXPECT_TRUE(r.XMLprotMDFe.empty());
  // Unlike the protocol, the event list is emptied even for a rejected query.
  EXPECT_EQ(r.procEventoMDFe.Count(), 0);

  // Two ways to fail: a text without the retConsSitMDFe root, and an accepted status whose
  // protocol has a date that cannot be converted. Both must come back as false and not as an
  // exception.
  for (std::string texto : {std::string("<soap:Fault><faultstring>x</faultstring></soap:Fault>"),
                            RetConsSit(100, "<protMDFe><infProt><dhRecbto>nao-e-data</dhRecbto></infProt></protMDFe>")}) {
    TRetConsSitMDFe f;
    f.Leitor.Arquivo = texto;
    EXPECT_FALSE(f.LerXml()) << texto;
  }
}

TEST(RetConsMDFeNaoEnc, SegundaLeituraSubstituiALista) {
  // Builds an answer with n manifests whose nProt ends in the item's position, so item 2 has
  // 935260000000002. Keep n below 10, or the number grows past 15 digits.
  auto resposta = [](int n) {
    std::string s = std::string("<retConsMDFeNaoEnc versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
                    "\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>111</cStat>"
                    "<xMotivo>Consulta nao encerrados localizou MDF-e nessa situacao</xMotivo><cUF>35</cUF>";
    for (int i = 1; i <= n; ++i)
      s += "<infMDFe><chMDFe>" + ChaveMDFe() + "</chMDFe><nProt>93526000000000" + std::to_string(i) +
           "</nProt></infMDFe>";
    return s + "</retConsMDFeNaoEnc>";
  };
  TRetConsMDFeNaoEnc r;
  r.Leitor.Arquivo = resposta(2);
  std::string saida;
  // The sample is checked against the schema first, so the reader is tested on an answer of the
  // valid shape.
  EXPECT_TRUE(ValidarXSD(r.Leitor.Arquivo, "retConsMDFeNaoEnc_v3.00.xsd", saida)) << saida;
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.InfMDFe.Count(), 2);
  EXPECT_EQ(r.InfMDFe.Items(1).nProt, "935260000000002");
  EXPECT_EQ(r.cStat, 111);
  // The second answer is shorter on purpose: if reading appended, the count would be 3, and if it
  // overwrote in place, it would stay 2.
  r.Leitor.Arquivo = resposta(1);
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.InfMDFe.Count(), 1);
  EXPECT_EQ(r.InfMDFe.Items(0).nProt, "935260000000001");
  r.Leitor.Arquivo = "<outro/>";
  EXPECT_FALSE(r.LerXml());
}

TEST(RetEnvMDFe, ComESemRecibo) {
  // The root is left open here; each case adds its own ending, with or without infRec.
  const std::string cab = std::string("<retEnviMDFe versao=\"3.00\" xmlns=\"") + kNameSpaceMDFe +
                          "\"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SVRS</verAplic><cStat>103</cStat>"
                          "<xMotivo>Lote recebido com sucesso</xMotivo>";
  TretEnvMDFe r;
  r.Leitor.Arquivo = cab + "<infRec><nRec>351000000012345</nRec><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
                           "<tMed>1</tMed></infRec></retEnviMDFe>";
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 103);
  EXPECT_EQ(r.cUF, 35);
  EXPECT_EQ(r.infRec.nRec, "351000000012345");
  EXPECT_EQ(r.infRec.tMed, 1);
  EXPECT_EQ(r.infRec.dhRecbto, pu::EncodeDateTime(2026, 12, 16, 10, 31, 2));

  // A new reader, so the empty receipt fields come from the absent infRec and not from an earlier
  // answer. The answer still counts as read.
  TretEnvMDFe s;
  s.Leitor.Arquivo = cab + "</retEnviMDFe>";
  ASSERT_TRUE(s.LerXml());
  EXPECT_EQ(s.infRec.nRec, "");
  EXPECT_EQ(s.infRec.tMed, 0);
  EXPECT_EQ(s.infRec.dhRecbto, pu::TDateTime());
}

}  // namespace
