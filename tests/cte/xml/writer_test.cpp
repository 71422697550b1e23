// Behaviour of the CT-e writer read back through libxml2: escaping of user
// and authority texts, the rules that change the model, and the shape of
// layout 3.00 documents (no 3.00 schemas ship with the program).
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "cte/xml/writer.h"
#include "cte/support/writer_fixture.h"
#include "support/pki/pki.h"

namespace {

using namespace cte_test;

// XPath over a written document, with the prefix c for the CT-e namespace.
class Lido {
public:
  // The length is passed explicitly, so the text needs no terminator. Malformed XML leaves doc_
  // null, which Valido reports, and the parser may not reach for the network.
  explicit Lido(const std::string& xml)
      : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET)) {}
  ~Lido() {
    if (doc_) xmlFreeDoc(doc_);
  }
  bool Valido() const { return doc_ != nullptr; }
  // Gives -1 when the document did not parse or the expression cannot be evaluated, and 0 when
  // nothing matches. A test expecting 0 therefore still fails on a broken document.
  int Conta(const std::string& xpath) const {
    int n = -1;
    Avaliar(xpath, [&](xmlXPathObjectPtr r) { n = r->nodesetval ? r->nodesetval->nodeNr : 0; });
    return n;
  }
  // Takes the text of the first match. A node that is absent gives an empty string, just as an
  // empty element does, so tests of absence use Conta; "<ausente>" means that nothing could be
  // evaluated.
  std::string Texto(const std::string& xpath) const {
    std::string t = "<ausente>";
    Avaliar("string(" + xpath + ")", [&](xmlXPathObjectPtr r) {
      if (r->stringval) t = reinterpret_cast<const char*>(r->stringval);
    });
    return t;
  }

private:
  // Evaluates in a context of its own and hands the result to f, which must copy what it wants to
  // keep because the result is freed on return. Without a result f is not called and the caller's
  // initial value stands.
  template <class F>
  void Avaliar(const std::string& xpath, F f) const {
    if (!doc_) return;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
    // An unprefixed name in XPath 1.0 matches only elements without a namespace, so expressions
    // need the prefix c to find the document's elements.
    xmlXPathRegisterNs(ctx, BAD_CAST "c", BAD_CAST "http://www.portalfiscal.inf.br/cte");
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx);
    if (r) {
      f(r);
      xmlXPathFreeObject(r);
    }
    xmlXPathFreeContext(ctx);
  }
  xmlDocPtr doc_;
};

class CTeWTest : public ::testing::Test {
protected:
  // The time zone belongs to the whole process, so it is set before each test rather than
  // inherited from whichever ran earlier.
  void SetUp() override {
    pu::TTimeZoneConf tz;
    tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
    pu::SetProcessTimeZone(tz);
    PreencherCTeRodo(c);
  }
  // Returns a copy of the text, so a test can change the model, generate again and compare two
  // documents from the same writer.
  std::string Gerar() {
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
  }
  cte::TCTe c;
  // Declared after c because members are built in declaration order and the writer is bound to
  // this model. Changes made to c later are seen by the next Gerar.
  cte::TCTeW w{c};
};

// ---- texts that come from users or from the authority -------------------------------

TEST_F(CTeWTest, UserAndAuthorityTextsComeBackUnchanged) {
  // Written raw, this value would close the attribute and the element and open an element x, which
  // the count at the end would find.
  c.compl_.ObsCont[0].xCampo = "Campo\"/><x a=\"&";
  c.compl_.ObsFisco.New() = {"<Fisco> & 'c'", "Texto"};
  // The "]]>" would end a CDATA section early and let the evil element into the tree.
  c.infCTeSupl.qrCodCTe = "https://example.gov.br/qr?chCTe=1&tpAmb=2&x=]]><evil/>";
  Processado(c);
  // The protocol texts are set after Processado so that nothing it fills in can replace them.
  c.procCTe.xMotivo = "Rejeição: </xMotivo><cStat>100</cStat>";
  c.procCTe.Id = "ID\"><y";
  Lido x(Gerar());
  ASSERT_TRUE(x.Valido()) << w.Gerador.ArquivoFormatoXML;
  EXPECT_EQ(x.Texto("//c:ObsCont/@xCampo"), "Campo\"/><x a=\"&");
  EXPECT_EQ(x.Texto("//c:ObsFisco/@xCampo"), "<Fisco> & 'c'");
  EXPECT_EQ(x.Texto("//c:qrCodCTe"), c.infCTeSupl.qrCodCTe);
  EXPECT_EQ(x.Texto("//c:protCTe/c:infProt/c:xMotivo"), c.procCTe.xMotivo);
  EXPECT_EQ(x.Texto("//c:infProt/@Id"), "ID\"><y");
  // The forged closing tag in xMotivo carries a cStat of its own; a count of 2 would mean that it
  // had become markup.
  EXPECT_EQ(x.Conta("//c:cStat"), 1);
  EXPECT_EQ(x.Conta("//c:evil | //c:x | //c:y"), 0);
}

// ---- frame ----------------------------------------------------------------------------

TEST_F(CTeWTest, KeyAndCodeGoBackIntoTheModel) {
  // Cleared first, so the 6 expected below can only have been put there by the writer.
  c.ide.cDV = 0;
  Gerar();
  EXPECT_EQ(w.ChaveCTe, kChaveRodo);
  EXPECT_EQ(c.infCTe.Id, std::string("CTe") + kChaveRodo);
  EXPECT_EQ(c.ide.cDV, 6);
  EXPECT_EQ(c.ide.cCT, 1);
}

TEST_F(CTeWTest, BlankProtocolNumberWritesNoEnvelope) {
  Processado(c);
  // Spaces are not an empty string, so this covers a number that is blank without being empty; the
  // root then stays CTe.
  c.procCTe.nProt = "   ";
  Lido x(Gerar());
  EXPECT_EQ(x.Conta("/c:CTe"), 1);
  EXPECT_EQ(x.Conta("//c:protCTe"), 0);
}

TEST_F(CTeWTest, SignatureOnlyWhenTheModelIsSigned) {
  Lido semAssinatura(Gerar());
  EXPECT_EQ(semAssinatura.Conta("//*[local-name()='Signature']"), 0);
  c.signature.DigestValue = "ZGlnZXN0";
  c.signature.SignatureValue = "c2lnbmF0dXJl";
  c.signature.X509Certificate = "Y2VydA==";
  Lido assinado(Gerar());
  // The signature has to be a child of the root placed after infCTeSupl. Matching by local-name
  // avoids registering a second namespace.
  EXPECT_EQ(assinado.Conta("/c:CTe/*[local-name()='Signature']/preceding-sibling::c:infCTeSupl"), 1);
  // The reference is "#" followed by the Id of infCTe, that is "CTe" and the key.
  EXPECT_EQ(assinado.Texto("//*[local-name()='Reference']/@URI"), std::string("#CTe") + kChaveRodo);
}

TEST_F(CTeWTest, DeliveryForecastDateAndTimeGroups) {
  auto& e = c.compl_.Entrega;
  // The kind is set twice: here on the delivery and again inside the group that holds the dates.
  // The time below follows the same pattern.
  e.TipoData = cte::TpcteTipoDataPeriodo::tdNoPeriodo;
  e.noPeriodo.tpPer = cte::TpcteTipoDataPeriodo::tdNoPeriodo;
  e.noPeriodo.dIni = pu::EncodeDate(2024, 3, 11);
  e.noPeriodo.dFim = pu::EncodeDate(2024, 3, 12);
  e.TipoHora = cte::TpcteTipoHorarioIntervalo::thNoIntervalo;
  e.noInter.tpHor = cte::TpcteTipoHorarioIntervalo::thNoIntervalo;
  e.noInter.hIni = pu::EncodeTime(8, 5, 0);
  e.noInter.hFim = pu::EncodeTime(17, 30, 9);
  Lido x(Gerar());
  EXPECT_EQ(x.Texto("//c:Entrega/c:noPeriodo/c:dIni"), "2024-03-11");
  EXPECT_EQ(x.Texto("//c:Entrega/c:noInter/c:hIni"), "08:05:00");
  EXPECT_EQ(x.Texto("//c:Entrega/c:noInter/c:hFim"), "17:30:09");
  EXPECT_TRUE(w.Gerador.ListaDeAlertas.empty());
  // A date left uninformed drops the whole group, whatever the time says.
  e.TipoData = cte::TpcteTipoDataPeriodo::tdNaoInformado;
  Lido sem(Gerar());
  EXPECT_EQ(sem.Conta("//c:Entrega"), 0);
}

// ---- parties ----------------------------------------------------------------------------

TEST_F(CTeWTest, OtherTakerAbroadAndCountryZero) {
  auto& t = c.ide.toma4;
  t.toma = cte::TpcteTomador::tmOutros;
  t.CNPJCPF = "12.345.678/0001-95";
  t.IE = "";
  t.xNome = "TAKER ABROAD INC";
  // The municipality code is 0 and the city and state are foreign. The document must show 9999999,
  // EXTERIOR and EX in their place, and zeros instead of the CNPJ given above.
  Endereco(t.enderToma, "MAIN STREET", 0, "MIAMI", "FL");
  t.enderToma.cPais = 2496;
  t.enderToma.xPais = "ESTADOS UNIDOS";
  // A country of zero is filled in as 1058, in the model as well as in the document.
  c.rem.enderReme.cPais = 0;
  Lido x(Gerar());
  EXPECT_EQ(x.Conta("//c:toma3"), 0);
  EXPECT_EQ(x.Texto("//c:toma4/c:CNPJ"), "00000000000000");
  EXPECT_EQ(x.Conta("//c:toma4/c:IE"), 0);
  EXPECT_EQ(x.Texto("//c:enderToma/c:cMun"), "9999999");
  EXPECT_EQ(x.Texto("//c:enderToma/c:xMun"), "EXTERIOR");
  EXPECT_EQ(x.Texto("//c:enderToma/c:UF"), "EX");
  EXPECT_EQ(x.Texto("//c:toma4/c:xNome"), "TAKER ABROAD INC");
  EXPECT_EQ(c.rem.enderReme.cPais, 1058);
  EXPECT_EQ(x.Texto("//c:enderReme/c:cPais"), "1058");
}

TEST_F(CTeWTest, AuthorisedReadersRepeatingAPartyAreRemovedFromTheModel) {
  c.autXML.New().CNPJCPF = "11222333000181";   // the sender
  c.autXML.New().CNPJCPF = " 11444777000161";  // the recipient
  c.autXML.New().CNPJCPF = "12345678000195";
  Lido x(Gerar());
  // Three readers went in and one is left; the second matched although its number has a leading
  // space.
  ASSERT_EQ(c.autXML.Count(), 1);
  EXPECT_EQ(c.autXML[0].CNPJCPF, "12345678000195");
  EXPECT_EQ(x.Conta("//c:autXML"), 1);
  EXPECT_EQ(x.Texto("//c:autXML/c:CNPJ"), "12345678000195");
}

TEST_F(CTeWTest, TechnicalResponsibleHashMatchesOpenSSLAndTheCodeStaysOut) {
  w.IdCSRT = 1;
  w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  const std::string xml = Gerar();
  Lido x(xml);
  std::string esperado;
  // The expected value is computed outside the program: SHA-1 over the code followed directly by
  // the key, then base64 of the binary digest. printf '%s' adds no newline, which would change the
  // hash.
  ASSERT_EQ(dunel::test::RunCommand("printf '%s' " + dunel::test::ShellQuote(w.CSRT + kChaveRodo) +
                                        " | openssl dgst -sha1 -binary | base64",
                                    &esperado),
            0);
  EXPECT_EQ(x.Texto("//c:infRespTec/c:idCSRT"), "001");
  EXPECT_EQ(x.Texto("//c:infRespTec/c:hashCSRT"), pu::Trim(esperado));
  EXPECT_EQ(xml.find(w.CSRT), std::string::npos);
  w.IdCSRT = 0;
  Lido semCodigo(Gerar());
  // CSRT is still filled here; the zero id alone leaves the group with its four children.
  EXPECT_EQ(semCodigo.Conta("//c:infRespTec/*"), 4);
}

// ---- values and taxes -------------------------------------------------------------------

TEST_F(CTeWTest, IcmsSituationChoosesTheGroup) {
  c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst41;
  c.imp.ICMS.ICMS45.CST = dfe::TpcnCSTIcms::cst41;
  Lido x41(Gerar());
  EXPECT_EQ(x41.Texto("//c:ICMS/c:ICMS45/c:CST"), "41");
  // ICMS45.CST still holds 41, so the empty ICMS group shows that SituTrib makes the choice.
  c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst45;
  Lido x45(Gerar());
  EXPECT_EQ(x45.Conta("//c:ICMS/*"), 0);
}

TEST_F(CTeWTest, IcmsOfTheDestinationStateWrittenWithZerosForANonContributor) {
  c.ide.indIEToma = dfe::TpcnindIEDest::inNaoContribuinte;
  Lido x(Gerar());
  // The count must come with the check below, which would also pass if the group were absent.
  EXPECT_EQ(x.Conta("//c:ICMSUFFim/*"), 7);
  EXPECT_EQ(x.Conta("//c:ICMSUFFim/*[. != '0.00']"), 0);
}

TEST_F(CTeWTest, PassengerCTeOSWithCompanyTakerDeclaresINSS) {
  OSPassageiros(c);
  Lido x(Gerar());
  EXPECT_EQ(x.Texto("//c:infTribFed/c:vINSS"), "0.00");
  // With the punctuation removed this has eleven digits, a person's number, and the group
  // disappears.
  c.toma.CNPJCPF = "123.456.789-09";
  Lido cpf(Gerar());
  EXPECT_EQ(cpf.Conta("//c:infTribFed"), 0);
}

// ---- layout 3.00: shape ----------------------------------------------------------------

struct Forma {
  const char* nome;
  void (*ajustar)(cte::TCTe&);
  const char* xpath;  // every one of these must hold (count > 0)
  const char* ausente;  // and none of these may be found
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Forma& f, std::ostream* os) { *os << f.nome; }

// Both values are set to show what the document leaves out: the case expects no CRT in emit and
// RNTRC as the sole child of rodo.
void Rodo300(cte::TCTe& c) {
  c.emit.CRT = cte::TCRT::crtNenhum;
  c.infCTeNorm.rodo.dPrev = pu::EncodeDate(2024, 3, 12);
}
void Complemento300(cte::TCTe& c) {
  c.ide.tpCTe = cte::TpcteTipoCTe::tcComplemento;
  c.infCteComp.chave = Chave(57, 100, "12345678000195");
}
void Anulacao300(cte::TCTe& c) {
  c.ide.tpCTe = cte::TpcteTipoCTe::tcAnulacao;
  c.infCteAnu.chCTe = Chave(57, 100, "12345678000195");
  c.infCteAnu.dEmi = pu::EncodeDate(2024, 3, 9);
}
void Substituto300(cte::TCTe& c) {
  c.ide.tpCTe = cte::TpcteTipoCTe::tcSubstituto;
  c.infCTeNorm.infCteSub.chCte = Chave(57, 99, "12345678000195");
  c.infCTeNorm.infCteSub.refCteAnu = Chave(57, 98, "12345678000195");
}

// XPath is case-sensitive, so chCTe in one group and chCte in another must keep their spelling.
const Forma kFormas[] = {
    {"RodoviarioNormal", Rodo300,
     "/c:CTe[not(@versao)]/c:infCte[@versao='3.00']/c:infCTeNorm/c:infModal[@versaoModal='3.00']/c:rodo[count(*)=1]"
     "/c:RNTRC and //c:qtdRat[.='1.50'] and "
     "//c:rem/c:xNome[.='CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL']",
     "//c:emit/c:CRT | //c:infCteComp | //c:infCteAnu"},
    {"Complemento", Complemento300,
     "/c:CTe/c:infCte/c:infCteComp[count(*)=1]/c:chCTe[string-length(.)=44]", "//c:infCTeNorm | //c:infCteAnu"},
    {"Anulacao", Anulacao300, "/c:CTe/c:infCte/c:infCteAnu[c:chCte and c:dEmi='2024-03-09']",
     "//c:infCTeNorm | //c:infCteComp"},
    {"SubstitutoComAnulacao", Substituto300,
     "//c:infCTeNorm/c:infCteSub[count(*)=2]/c:refCteAnu[string-length(.)=44]", "//c:tomaICMS | //c:indAlteraToma"},
};

class Layout300Test : public ::testing::TestWithParam<Forma> {};

TEST_P(Layout300Test, WellFormedWithTheGroupsOfTheLayout) {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
  pu::SetProcessTimeZone(tz);
  cte::TCTe c;
  PreencherCTeRodo(c);
  c.infCTe.versao = 3.00;
  // Runs after the common filling, so that the case's values win, and before the writer is used.
  GetParam().ajustar(c);
  cte::TCTeW w(c);
  w.GerarXml();
  const std::string xml = w.Gerador.ArquivoFormatoXML;
  Lido x(xml);
  ASSERT_TRUE(x.Valido()) << xml;
  // Texto wraps this in string(), so a failed condition reads "false" and an expression that
  // cannot be evaluated reads "<ausente>".
  EXPECT_EQ(x.Texto(std::string("boolean(") + GetParam().xpath + ")"), "true") << xml;
  EXPECT_EQ(x.Conta(GetParam().ausente), 0) << xml;
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cte, Layout300Test, ::testing::ValuesIn(kFormas),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
