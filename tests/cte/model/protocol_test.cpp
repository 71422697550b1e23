// The processed-document envelope: text mode as the services use it, and the
// file mode over a document file and an answer file.
#include "cte/model/protocol.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using cte::TProcCTe;

// Builds 19 + 1 + 2 + 22 = 44 digits. Keys of two models differ in the two model digits alone, and
// the last digit stays 0 because no check digit is computed. A modelo of another length would
// break the key.
std::string Chave(const std::string& modelo) {
  // cUF 35, 2026-12, CNPJ, model, series 1, number 1, emission 1, code, digit
  return "3526121234567800019" + std::string("5") + modelo + "0010000000011000000010";
}

// The root name varies, but infCte and the "CTe" prefix of its Id stay the same for all three
// kinds of document.
std::string Documento(const std::string& raiz, const std::string& chave) {
  return "<" + raiz + " xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe" + chave +
         "\" versao=\"4.00\"><ide/></infCte></" + raiz + ">";
}

// The number 135 is fixed, so a test that must tell two protocols apart has to write one with
// another number.
std::string Protocolo(const std::string& chave) {
  return "<protCTe versao=\"4.00\"><infProt><chCTe>" + chave + "</chCTe><nProt>135</nProt></infProt></protCTe>";
}

// modelo goes into the key, raiz is the root of the input document and envelope is the root
// expected around it.
struct EnvelopeCaso {
  std::string modelo, raiz, envelope;
};

TEST(TProcCTeTexto, EnvolveODocumentoPeloModeloDaChave) {
  // The envelope names follow no single pattern: cteProc and cteOSProc start in lower case,
  // GTVeProc does not. Each one is therefore spelled out instead of being built from the root.
  for (const auto& c : {EnvelopeCaso{"57", "CTe", "cteProc"}, EnvelopeCaso{"67", "CTeOS", "cteOSProc"},
                        EnvelopeCaso{"64", "GTVe", "GTVeProc"}}) {
    SCOPED_TRACE(c.modelo);
    std::string chave = Chave(c.modelo);
    // Stops on a badly built key here, before it could show up as a failure of GerarXML.
    ASSERT_EQ(chave.size(), 44u);
    TProcCTe p;
    // The declaration in front and the stray element behind must not reach the envelope. The
    // expected text has one declaration, at its start, and the document element alone.
    p.XML_CTe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Documento(c.raiz, chave) + "<resto/>";
    p.XML_prot = Protocolo(chave);
    p.Versao = "4.00";
    ASSERT_TRUE(p.GerarXML());
    EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + c.envelope +
                  " versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" + Documento(c.raiz, chave) +
                  Protocolo(chave) + "</" + c.envelope + ">");
    // The test does not set chCTe, so GerarXML has to take it from the texts.
    EXPECT_EQ(p.chCTe, chave);
  }
}

// Each of these used to hand back an empty or a wrong envelope as success.
TEST(TProcCTeTexto, FalhaSemEnvelopeQuandoFaltaUmaParteOuOProtocoloEhDeOutroDocumento) {
  std::string chave = Chave("57");
  struct Caso {
    const char* nome;
    std::string cte, prot;
  };
  // The third case differs from a good pair only in the model digits of the protocol's key. The
  // fourth has the right key in its Id but no CT-e element, which shows that finding the key is
  // not enough.
  for (const auto& c : {Caso{"sem protocolo", Documento("CTe", chave), ""},
                        Caso{"sem documento", "", Protocolo(chave)},
                        Caso{"protocolo de outra chave", Documento("CTe", chave), Protocolo(Chave("67"))},
                        Caso{"documento sem o elemento", "<evento Id=\"CTe" + chave + "\"/>", Protocolo(chave)}}) {
    SCOPED_TRACE(c.nome);
    TProcCTe p;
    // Output left from an earlier run. Without it the check for an empty result would also pass if
    // GerarXML failed and simply left the field alone.
    p.Gerador.ArquivoFormatoXML = "<restoAnterior/>";
    p.XML_CTe = c.cte;
    p.XML_prot = c.prot;
    p.Versao = "4.00";
    EXPECT_FALSE(p.GerarXML());
    EXPECT_EQ(p.Gerador.ArquivoFormatoXML, "");
    EXPECT_FALSE(p.Gerador.ListaDeAlertas.empty());
  }
}

TEST(TProcCTeArquivo, LoteComTresProtocolosTomaODaChave) {
  test_support::TempDir dir;
  std::string chave = Chave("57");
  std::string outra = Chave("67");
  std::string prot2 = "<protCTe versao=\"4.00\"><infProt><chCTe>" + chave + "</chCTe><nProt>222</nProt></infProt></protCTe>";
  // The matching protocol stands between two others, so taking the first or the last one would
  // fail the test. Its number 222, against 135 in its neighbours, shows which one was chosen.
  std::string recibo = "<retConsReciCTe><cStat>104</cStat>" + Protocolo(outra) + prot2 + Protocolo(outra) +
                       "</retConsReciCTe>";
  TProcCTe p;
  p.PathCTe = dir.Write("cte.xml", Documento("CTe", chave));
  p.PathRetConsReciCTe = dir.Write("rec.xml", recibo);
  p.Versao = "4.00";
  ASSERT_TRUE(p.GerarXML()) << (p.Gerador.ListaDeAlertas.empty() ? "" : p.Gerador.ListaDeAlertas[0]);
  EXPECT_EQ(p.nProt, "222");
  // The chosen protocol must be directly followed by the closing tag, so no other protocol of the
  // batch may come after it.
  EXPECT_NE(p.Gerador.ArquivoFormatoXML.find(prot2 + "</cteProc>"), std::string::npos);

  TProcCTe semChave;
  semChave.PathCTe = p.PathCTe;
  // Both protocols belong to another key. Nothing is picked as a fallback: the envelope stays
  // empty and two alerts are raised.
  semChave.PathRetConsReciCTe = dir.Write("rec2.xml", "<r>" + Protocolo(outra) + Protocolo(outra) + "</r>");
  EXPECT_FALSE(semChave.GerarXML());
  EXPECT_EQ(semChave.Gerador.ListaDeAlertas.size(), 2u);
  EXPECT_EQ(semChave.Gerador.ArquivoFormatoXML, "");
}

TEST(TProcCTeArquivo, SituacaoMontaOProtocoloDoInfProtOuDoInfCanc) {
  test_support::TempDir dir;
  std::string chave = Chave("57");
  struct Caso {
    const char* nome;
    std::string resposta, protocolo;
  };
  // Used in the answer and again in the expected protocol, so these fields must come through with
  // the same values and in the same order.
  const std::string campos = "<tpAmb>2</tpAmb><verAplic>V1</verAplic><chCTe>" + chave +
                             "</chCTe><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><nProt>135</nProt>"
                             "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo>";
  // infCanc supplies only the key, the protocol number and the status. The other fields are still
  // expected, as empty elements in their usual places.
  const std::string vazios = "<tpAmb></tpAmb><verAplic></verAplic><chCTe>" + chave +
                             "</chCTe><dhRecbto></dhRecbto><nProt>9</nProt><digVal></digVal>"
                             "<cStat>101</cStat><xMotivo></xMotivo>";
  // The protCTe of these answers has no versao, yet the result carries 4.00 as set in p.Versao. Id
  // and infFisco appear only where the answer had them, and the Id of infCanc moves to infProt.
  for (const auto& c : {
           Caso{"autorizado sem mensagem", "<retConsSitCTe><cStat>100</cStat><protCTe><infProt Id=\"CTe1\">" + campos +
                                               "</infProt></protCTe></retConsSitCTe>",
                "<protCTe versao=\"4.00\"><infProt Id=\"CTe1\">" + campos + "</infProt></protCTe>"},
           Caso{"com mensagem do fisco",
                "<retConsSitCTe><cStat>100</cStat><protCTe><infProt>" + campos +
                    "</infProt><infFisco><cMsg>7</cMsg><xMsg>Aviso</xMsg></infFisco></protCTe></retConsSitCTe>",
                "<protCTe versao=\"4.00\"><infProt>" + campos +
                    "</infProt><infFisco><cMsg>7</cMsg><xMsg>Aviso</xMsg></infFisco></protCTe>"},
           Caso{"cancelado pelo infCanc", "<retConsSitCTe><cStat>101</cStat><infCanc Id=\"ID9\"><chCTe>" + chave +
                                              "</chCTe><nProt>9</nProt><cStat>101</cStat></infCanc></retConsSitCTe>",
                "<protCTe versao=\"4.00\"><infProt Id=\"ID9\">" + vazios + "</infProt></protCTe>"},
       }) {
    SCOPED_TRACE(c.nome);
    TProcCTe p;
    p.PathCTe = dir.Write("cte.xml", Documento("CTe", chave));
    p.PathRetConsSitCTe = dir.Write("sit.xml", c.resposta);
    p.Versao = "4.00";
    ASSERT_TRUE(p.GerarXML());
    EXPECT_EQ(p.XML_prot, c.protocolo);
  }
}

TEST(TProcCTeArquivo, CamposPropriosSemIdNemMensagem) {
  test_support::TempDir dir;
  std::string chave = Chave("57");
  TProcCTe p;
  p.PathCTe = dir.Write("cte.xml", Documento("CTe", chave));
  p.Versao = "4.00";
  p.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  // No answer file is given, so the protocol is built from the fields of the object. The key is
  // not set here and comes from the document; the unset texts become empty elements, and without
  // an Id the attribute is left out.
  p.cStat = 100;
  // The whole part counts days and the fraction is the time of day, so .5 is noon. The value holds
  // no zone, and the expected text has no offset either.
  p.dhRecbto = platform::util::TDateTime(46372.5);  // 2026-12-16 12:00
  ASSERT_TRUE(p.GerarXML());
  EXPECT_EQ(p.XML_prot, "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic></verAplic><chCTe>" + chave +
                            "</chCTe><dhRecbto>2026-12-16T12:00:00</dhRecbto><nProt></nProt><digVal></digVal>"
                            "<cStat>100</cStat><xMotivo></xMotivo></infProt></protCTe>");
}

TEST(TProcCTeArquivo, ArquivosAusentesSaoAlertas) {
  test_support::TempDir dir;
  TProcCTe p;
  p.PathCTe = dir.path + "/nao-existe.xml";
  p.PathRetConsSitCTe = dir.path + "/nem-este.xml";
  EXPECT_FALSE(p.GerarXML());
  // Both missing files are reported in one run, as the first does not end the checks. The size is
  // asserted because fixed positions are read next.
  ASSERT_EQ(p.Gerador.ListaDeAlertas.size(), 3u);
  EXPECT_NE(p.Gerador.ListaDeAlertas[0].find("XR04"), std::string::npos);
  EXPECT_NE(p.Gerador.ListaDeAlertas[0].find("Arquivo não encontrado"), std::string::npos);
  EXPECT_NE(p.Gerador.ListaDeAlertas[2].find("SITUAÇÃO"), std::string::npos);
}

// The first match is returned with its tags, and a missing tag gives an empty pair. A caller can
// thus append the result without testing for absence.
TEST(PreencherTAG, NuncaVazio) {
  EXPECT_EQ(cte::PreencherTAG("a", "<x><a>1</a><a>2</a></x>"), "<a>1</a>");
  EXPECT_EQ(cte::PreencherTAG("b", "<x><a>1</a></x>"), "<b></b>");
}

}  // namespace
