// Signing a CT-e, checking it and validating it against the official schemas,
// with xmlsec1 and xmllint as the independent judges.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <functional>

#include "dfe/ssl/facade.h"
#include "dfe/ssl/providers/xmlsign_libxml2.h"
#include "dfe/support/ssl_test_support.h"
#include "platform/util/text/encoding.h"
#include "platform/util/text/text.h"

using namespace dfe;
using dfe_test::TStoreTemporaria;
using dunel::test::PkiRead;
using dunel::test::RunCommand;
using dunel::test::ShellQuote;
using dunel::test::TempDir;

namespace {

// One row of the parameter table. nome becomes the suffix of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Bundle {
  TSSLCryptLib crypt;
  TSSLXmlSignLib sign;
  const char* nome;
};

// Gives each test a facade that is ready to sign. The store st is declared before ssl, so ssl is
// destroyed first, while the CurrentUser root still points into the temporary folder.
class AssinarTest : public ::testing::TestWithParam<Bundle> {
protected:
  void SetUp() override {
    ssl.SetSSLCryptLib(GetParam().crypt);
    ssl.SetSSLXmlSignLib(GetParam().sign);
    // cryOpenSSL takes the PFX bytes directly. The other providers find the certificate by serial
    // number, so Importar must first put it in the temporary store, and its return value is the
    // number to look for.
    if (GetParam().crypt == TSSLCryptLib::cryOpenSSL) ssl.SetDadosPFX(PkiRead("empresa.pfx"));
    else ssl.SetNumeroSerie(st.Importar("empresa.pfx"));
    ssl.SetSenha(dunel::test::kPkiPassword);
  }
  std::string Assinar(const std::string& xml) { return ssl.Assinar(xml, "CTe", "infCte"); }
  TStoreTemporaria st;
  TempDir tmp;
  TDFeSSL ssl;
};

// Moves one character past each hit, so overlapping matches count too: "aa" occurs twice in "aaa".
size_t Conta(const std::string& s, const std::string& sub) {
  size_t n = 0;
  for (size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
  return n;
}

}  // namespace

TEST_P(AssinarTest, SignedCTeIsAcceptedByXmlsecAndTamperingIsCaught) {
  const std::string xml = Assinar(dfe_test::Fixture("cte_nao_assinado.xml"));
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  // rfind with position 0 can match only at the start of the text, so comparing the result with 0
  // is a prefix test. The tests below use the same idiom.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CTe", 0), 0u) << xml.substr(0, 80);
  EXPECT_NE(xml.find("<Reference URI=\"#CTe35240312345678000195570010000001231000000016\">"), std::string::npos);
  std::string out;
  EXPECT_EQ(dfe_test::XmlSecVerify(xml, tmp.path(), &out), 0) << out;

  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(xml, msg, "infCte")) << msg;
  EXPECT_EQ(msg, "");

  const std::string alterado = platform::util::ReplaceFirst(xml, "<vTPrest>100.00</vTPrest>", "<vTPrest>900.00</vTPrest>");
  // Stops here if the fixture no longer holds this value; the unchanged text would still verify
  // and the checks below would fail for the wrong reason.
  ASSERT_NE(alterado, xml);
  if (GetParam().sign == TSSLXmlSignLib::xsLibXml2) {
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infCte"));
    EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infCte\" foi alterado");
  } else {
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infCte"));
    EXPECT_EQ(msg.rfind("Erro ao verificar assinatura do arquivo: ", 0), 0u) << msg;
  }
  EXPECT_NE(dfe_test::XmlSecVerify(alterado, tmp.path()), 0);

  // A forged SignatureValue with an intact digest fails on the signature itself.
  const size_t sv = xml.find("<SignatureValue>") + 16;
  std::string forjado = xml;
  // "<SignatureValue>" is 16 characters long, so sv is the first base64 character. Swapping it for
  // A, or for B if it already is A, changes the value in either case and keeps it valid base64.
  forjado[sv] = forjado[sv] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(ssl.VerificarAssinatura(forjado, msg, "infCte"));
  EXPECT_NE(dfe_test::XmlSecVerify(forjado, tmp.path()), 0);

  // Signing again replaces the signature; the text stays valid for the schema.
  const std::string duas = Assinar(xml);
  // The trailing space keeps the SignatureValue and SignatureMethod tags out of the count.
  EXPECT_EQ(Conta(duas, "<Signature "), 1u);
  EXPECT_EQ(dfe_test::XmlSecVerify(duas, tmp.path(), &out), 0) << out;
  EXPECT_TRUE(ssl.Validar(duas, dfe_test::SchemaCTe(), msg)) << msg;
}

TEST_P(AssinarTest, DeclarationAndLineBreaksInTexts) {
  std::string semDecl = platform::util::RemoverDeclaracaoXML(dfe_test::Fixture("cte_nao_assinado.xml"));
  // A line break inside a text value goes, and the signature covers the text kept.
  semDecl = platform::util::ReplaceFirst(semDecl, "conforme NF-e.", "conforme\r\nNF-e.");
  const std::string xml = Assinar(semDecl);
  EXPECT_EQ(xml.rfind("<CTe", 0), 0u) << xml.substr(0, 60);
  EXPECT_EQ(xml.find_first_of("\r\n"), std::string::npos);
  std::string out;
  // xmlsec1 computes the digest from the returned text, so this passes only if the break was
  // dropped before the digest was taken, not after.
  EXPECT_EQ(dfe_test::XmlSecVerify(xml, tmp.path(), &out), 0) << out;
}

// Markup as other tools write it: the signed element's attributes on lines of
// their own (a break there is markup, not text) and a namespace declared on the
// root above the signed element, which the inclusive canonical form carries into
// the digest. xmlsec1 is the judge of both.
TEST_P(AssinarTest, BreaksInsideTagsAndNamespaceAboveTheSignedElement) {
  std::string doc = dfe_test::Fixture("cte_nao_assinado.xml");
  doc = platform::util::ReplaceFirst(doc, "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">",
                                     "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"\r\n"
                                     "     xmlns:dun=\"urn:dunel:teste\">");
  doc = platform::util::ReplaceFirst(doc, "<infCte versao=\"4.00\" Id=", "<infCte\n    versao=\"4.00\"\r\n    Id=");
  ASSERT_NE(doc.find("<infCte\n"), std::string::npos);
  const std::string xml = Assinar(doc);
  EXPECT_EQ(xml.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(xml.find("xmlns:dun=\"urn:dunel:teste\""), std::string::npos);
  // A break in a tag becomes one space together with its indentation: "<infCte", a newline, four
  // spaces and "versao" come out as "<infCte versao".
  EXPECT_NE(xml.find("<infCte versao=\"4.00\" Id=\"CTe35240312345678000195570010000001231000000016\">"),
            std::string::npos);
  std::string out;
  EXPECT_EQ(dfe_test::XmlSecVerify(xml, tmp.path(), &out), 0) << out;
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(xml, msg, "infCte")) << msg;
}

// The generator turns nome into the suffix, as in DeclarationAndLineBreaksInTexts/OpenSSL.
// cryCapicom and xsMsXmlCapicom stay together because that signer refuses cryWinCrypt, which
// HelpersAndRefusals checks.
INSTANTIATE_TEST_SUITE_P(Bundles, AssinarTest,
                         ::testing::Values(Bundle{TSSLCryptLib::cryWinCrypt, TSSLXmlSignLib::xsLibXml2, "Windows"},
                                           Bundle{TSSLCryptLib::cryOpenSSL, TSSLXmlSignLib::xsLibXml2, "OpenSSL"},
                                           Bundle{TSSLCryptLib::cryWinCrypt, TSSLXmlSignLib::xsMsXml, "MsXml"},
                                           Bundle{TSSLCryptLib::cryCapicom, TSSLXmlSignLib::xsMsXmlCapicom,
                                                  "MsXmlCapicom"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Assinar, Sha256AndChecksOfArguments) {
  TStoreTemporaria st;
  TempDir tmp;
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  ssl.SetDadosPFX(PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  // The digest is a setting of the facade, so it has to be set before Assinar. The algorithm name
  // in the result shows that it was used.
  ssl.SSLDgst = TSSLDgst::dgstSHA256;
  const std::string xml = ssl.Assinar(dfe_test::Fixture("cte_nao_assinado.xml"), "CTe", "infCte");
  EXPECT_NE(xml.find("xmldsig-more#rsa-sha256"), std::string::npos);
  std::string out, msg;
  EXPECT_EQ(dfe_test::XmlSecVerify(xml, tmp.path(), &out), 0) << out;
  EXPECT_TRUE(ssl.VerificarAssinatura(xml, msg, "infCte")) << msg;

  // Turns the exception into its text so that messages can be compared. If nothing is thrown the
  // marker comes back, and the comparison fails visibly.
  auto falha = [&](const std::string& texto, const std::string& doc) {
    try {
      ssl.Assinar(texto, doc, "infCte");
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("<no exception>");
  };
  EXPECT_EQ(falha("<CTe><infCte Id=\"x\"></CTe>", "CTe").rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0), 0u);
  EXPECT_EQ(falha(dfe_test::Fixture("cte_nao_assinado.xml"), "Ausente"), "Nenhum elemento encontrado");
  // This text is malformed XML as well, yet the complaint is about the closing quote of the Id:
  // the URI is looked for before the document is parsed.
  EXPECT_EQ(falha("<CTe><infCte Id=\"x></infCte></CTe>", "CTe"), "Não encontrei inicio do URI: aspas final");

  // The hook that signs by itself wins; one that changes nothing does not stop signing.
  ssl.AntesDeAssinar = [](std::string& x, auto&, auto&, auto&, auto&, auto&) { x = "<assinado/>"; };
  EXPECT_EQ(ssl.Assinar("<a Id=\"1\"/>", "a", "a"), "<assinado/>");
  ssl.AntesDeAssinar = [](std::string&, auto&, auto&, auto&, auto&, auto&) {};
  EXPECT_NE(ssl.Assinar("<a Id=\"1\"/>", "a", "a").find("<SignatureValue>"), std::string::npos);
}

// No certificate is configured, as these checks do not need one. Both failures come back as false
// with a message, whereas Assinar throws when the text cannot be parsed.
TEST(Assinar, CheckWithoutSignatureOrWithBrokenText) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  std::string msg;
  EXPECT_FALSE(ssl.VerificarAssinatura(dfe_test::Fixture("cte_nao_assinado.xml"), msg, "infCte"));
  EXPECT_EQ(msg, "Erro: Falha ao localizar o nó de Assinatura");
  EXPECT_FALSE(ssl.VerificarAssinatura("<CTe>", msg, "infCte"));
  EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", 0), 0u);
}

// ---- Schema validation against xmllint --------------------------------------------------

namespace {

// One edit of the signed document: de is the text to find, para its replacement and nome the
// test's suffix.
struct Alteracao {
  const char* nome;
  const char* de;
  const char* para;
};

// The document is signed once for the suite and shared through the static pointer; tests edit
// copies and must leave it unchanged. The signing facade and its store end with SetUpTestSuite, so
// just the text survives.
class ValidarTest : public ::testing::TestWithParam<Alteracao> {
protected:
  static void SetUpTestSuite() {
    TStoreTemporaria st;
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(PkiRead("empresa.pfx"));
    ssl.SetSenha(dunel::test::kPkiPassword);
    assinado = new std::string(ssl.Assinar(dfe_test::Fixture("cte_nao_assinado.xml"), "CTe", "infCte"));
  }
  static void TearDownTestSuite() { delete assinado; }
  static inline std::string* assinado = nullptr;
};

}  // namespace

// No verdict is written down for a row: xmllint decides, and Validar has to agree. Editing after
// signing does not disturb the comparison, as xmllint checks structure and types, not the digest.
TEST_P(ValidarTest, VerdictAgreesWithXmllint) {
  TempDir tmp;
  const std::string xml = platform::util::ReplaceFirst(*assinado, GetParam().de, GetParam().para);
  dfe_test::WriteFile(tmp.file("doc.xml"), xml);
  std::string lint;
  // Exit status 0 means valid. --noout leaves the document itself out of the output, and --nonet
  // forbids fetching anything over the network.
  const int rc = RunCommand("xmllint --noout --nonet --schema " + ShellQuote(dfe_test::SchemaCTe()) + " " +
                                ShellQuote(tmp.file("doc.xml")),
                            &lint);
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  std::string msg;
  const bool ok = ssl.Validar(xml, dfe_test::SchemaCTe(), msg);
  EXPECT_EQ(ok, rc == 0) << msg << "\n" << lint;
  if (!ok) {
    // A schema failure has no "Erro:" before the arrow, which sets it apart from a parse failure
    // or an unusable schema.
    EXPECT_EQ(msg.rfind(" --> ", 0), 0u) << msg;
    // The element xmllint names is the one we report.
    const size_t a = msg.find("Element '");
    // Must hold before the next line, since substr throws when a is npos.
    ASSERT_NE(a, std::string::npos) << msg;
    // Cuts out the name with both quotes. "Element '" is 9 characters, so the search for the
    // closing quote starts at a + 9: in "Element 'CFOP'" it is found at a + 13, and 14 characters
    // are taken.
    EXPECT_NE(lint.find(msg.substr(a, msg.find('\'', a + 9) - a + 1)), std::string::npos) << msg << "\n" << lint;
  } else {
    EXPECT_EQ(msg, "");
  }
  // A second call reads the cached schema and says the same.
  std::string again;
  EXPECT_EQ(ssl.Validar(xml, dfe_test::SchemaCTe(), again), ok);
  EXPECT_EQ(again, msg);
  // The main road's text signer checks the same way.
  TDFeSSL ms;
  ms.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXml);
  EXPECT_EQ(ms.Validar(xml, dfe_test::SchemaCTe(), again), ok);
}

// IdForaDoPadrao changes the Id of infCte and leaves the Reference alone, because there the same
// value follows URI= and not Id=.
INSTANTIATE_TEST_SUITE_P(
    Documentos, ValidarTest,
    ::testing::Values(Alteracao{"Valido", "", ""}, Alteracao{"CfopInvalido", "<CFOP>5353</CFOP>", "<CFOP>53</CFOP>"},
                      Alteracao{"SemNatOp", "<natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp>", ""},
                      Alteracao{"UFInexistente", "<UFEnv>SP</UFEnv>", "<UFEnv>XX</UFEnv>"},
                      Alteracao{"ValorComVirgula", "<vTPrest>100.00</vTPrest>", "<vTPrest>100,00</vTPrest>"},
                      Alteracao{"ElementoEstranho", "<tpImp>1</tpImp>", "<tpImp>1</tpImp><extra>1</extra>"},
                      Alteracao{"IdForaDoPadrao", "Id=\"CTe3524", "Id=\"NFe3524"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A schema path that is empty or leads nowhere is thrown as an exception. Unusable content, in the
// schema or in the document, is reported by false and msg.
TEST(Validar, FailuresOfTheArguments) {
  TempDir tmp;
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  std::string msg;
  auto falha = [&](const std::string& xsd) {
    try {
      ssl.Validar("<a/>", xsd, msg);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("<no exception>");
  };
  EXPECT_EQ(falha(""), "Arquivo de Schema não especificado");
  EXPECT_EQ(falha(tmp.file("nada.xsd")), "Arquivo \r\n" + tmp.file("nada.xsd") + "\r\nNão Encontrado");

  // Well-formed XML whose root is no schema, so it gets past the XML parser and fails as a schema.
  dfe_test::WriteFile(tmp.file("ruim.xsd"), "<naoSchema/>");
  EXPECT_FALSE(ssl.Validar("<a/>", tmp.file("ruim.xsd"), msg));
  EXPECT_EQ(msg.rfind("Erro: Schema inválido --> ", 0), 0u) << msg;

  EXPECT_FALSE(ssl.Validar("<a>", dfe_test::SchemaCTe(), msg));
  EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", 0), 0u) << msg;

  // A schema changed on disk is read again.
  const std::string xsd = tmp.file("s.xsd");
  dfe_test::WriteFile(xsd, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>");
  EXPECT_TRUE(ssl.Validar("<a/>", xsd, msg)) << msg;
  dfe_test::WriteFile(xsd, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"b\"/></xs:schema>");
  // Both schema texts have the same length and may be written within one tick of the file clock,
  // so a later modification time is forced to make the change visible.
  EXPECT_EQ(RunCommand("touch -d '2030-01-01' " + ShellQuote(xsd)), 0);
  EXPECT_FALSE(ssl.Validar("<a/>", xsd, msg));
}

TEST(Validar, ExternalEntitiesAreNeverLoaded) {
  TempDir tmp;
  // The file holds exactly the value the schema allows, without a line break, because an
  // enumeration over xs:string compares white space too.
  dfe_test::WriteFile(tmp.file("segredo.txt"), "SEGREDO");
  const std::string xsd = tmp.file("s.xsd");
  dfe_test::WriteFile(xsd,
                      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\">"
                      "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:enumeration value=\"SEGREDO\"/>"
                      "</xs:restriction></xs:simpleType></xs:element></xs:schema>");
  // A local file is used, which a ban on network access alone would not keep out.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + tmp.file("segredo.txt") +
                          "\">]><a>&e;</a>";
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  std::string msg;
  // With the entity substituted the document would match the schema.
  EXPECT_FALSE(ssl.Validar(xml, xsd, msg));
}

TEST(Validar, PerCallOptionsHoldEvenWhenTheGlobalsAreOn) {
  // Someone else's code switching libxml2's process defaults on must not open our parses.
  xmlSubstituteEntitiesDefault(1);
  // Both defaults hold for the whole process, so the last lines set them back to zero for tests
  // that run later.
  xmlLoadExtDtdDefaultValue = 6;
  TempDir tmp;
  dfe_test::WriteFile(tmp.file("segredo.txt"), "SEGREDO");
  const std::string xsd = tmp.file("s.xsd");
  dfe_test::WriteFile(xsd,
                      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\">"
                      "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:enumeration value=\"SEGREDO\"/>"
                      "</xs:restriction></xs:simpleType></xs:element></xs:schema>");
  const std::string xml = "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + tmp.file("segredo.txt") + "\">]><a>&e;</a>";
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  std::string msg;
  EXPECT_FALSE(ssl.Validar(xml, xsd, msg));
  // The file is not even read into the entity.
  xmlDoc* doc = libxml2_detail::LerXml(xml);
  ASSERT_NE(doc, nullptr);
  // The first child of the root shows what became of the entity: a text node if it was
  // substituted, a reference node if not.
  xmlNode* ref = xmlDocGetRootElement(doc)->children;
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->type, XML_ENTITY_REF_NODE);
  // In libxml2 the child of a reference node is the entity's declaration, and the declaration's
  // children are the parsed content. A null pointer at either level means there is no loaded
  // content.
  EXPECT_EQ(ref->children ? reinterpret_cast<xmlEntity*>(ref->children)->children : nullptr, nullptr);
  // The caller owns the document from LerXml. ref and the entity belong to it, so it is freed
  // after the last look at them.
  xmlFreeDoc(doc);
  xmlSubstituteEntitiesDefault(0);
  xmlLoadExtDtdDefaultValue = 0;
}

TEST(Assinar, UtfDeclarationOfTheCallerIsKept) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  ssl.SetDadosPFX(PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";
  // The accented letter makes the encoding count: if bytes and declaration disagreed, xmlsec1
  // would read another text and the digest would not match.
  const std::string r = ssl.Assinar(decl + "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe1\">"
                                           "<x>á</x></infCte></CTe>",
                                    "CTe", "infCte");
  EXPECT_EQ(r.rfind(decl + "<CTe", 0), 0u) << r.substr(0, 100);
  TempDir tmp;
  std::string out;
  EXPECT_EQ(dfe_test::XmlSecVerify(r, tmp.path(), &out), 0) << out;
}

TEST(TextSigners, HelpersAndRefusals) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
  ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsMsXmlCapicom);
  try {
    ssl.Assinar("<a Id=\"1\"/>", "a", "a");
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "Erro de configuração. SSLCryptClass não é TDFeCapicom");
  }
  TDFeSSLXmlSignClass& s = ssl.SSLXmlSignClass();
  // A SignatureValue with an Id: only the declaration and the line breaks change.
  const std::string assinado =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a><Signature><SignatureValue Id=\"v\">AB CD</SignatureValue>"
      "\n<KeyInfo> <X509Data><X509Certificate>C1</X509Certificate></X509Data></KeyInfo></Signature></a>";
  // With the Id present NOVO is not used, and the spaces in AB CD and after KeyInfo stay.
  EXPECT_EQ(s.AjustarXMLAssinado(assinado, "NOVO"),
            "<a><Signature><SignatureValue Id=\"v\">AB CD</SignatureValue><KeyInfo> <X509Data><X509Certificate>C1"
            "</X509Certificate></X509Data></KeyInfo></Signature></a>");
  // Without the attribute the same text is adjusted further: the spaces inside the value and after
  // KeyInfo go, and C1 gives way to NOVO.
  const std::string semId = platform::util::ReplaceFirst(assinado, " Id=\"v\"", "");
  EXPECT_EQ(s.AjustarXMLAssinado(semId, "NOVO"),
            "<a><Signature><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>NOVO"
            "</X509Certificate></X509Data></KeyInfo></Signature></a>");
  auto falha = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("<no exception>");
  };
  EXPECT_EQ(falha([&] { s.AdicionarSignatureElement("<a><b/></a>", false, "c", "", "", ""); }),
            "Não encontrei final do elemento: </c>");
  EXPECT_EQ(falha([&] { s.GetSignDigestAlgorithm("<a/>"); }), "Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  // The name after "#" decides the digest and is quoted in the refusal. A lone SignatureMethod tag
  // is enough input; no signed document is needed.
  EXPECT_EQ(falha([&] {
              s.GetSignDigestAlgorithm("<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-md5\"/>");
            }),
            "Digest Algorithm, \"rsa-md5\" não suportado");
  EXPECT_EQ(s.GetSignDigestAlgorithm(
                "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512\"/>"),
            TSSLDgst::dgstSHA512);
}
