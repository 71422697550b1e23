/*
 * Exercises the XML document wrapper: loading from text, file and stream, walking and editing the
 * tree, and writing it back. A document hands out its root as a plain pointer, and children,
 * attributes and namespaces are reached through lists on each node. ObterConteudoTag sits on top
 * and turns a node, or a null pointer, into a typed value chosen by TVAZaTipoCampo. Bad markup and
 * illegal edits raise EVAZaXmlException, while text that does not convert raises EConvertError.
 * The saving test also runs the external xmllint command, which must be installed.
 */
#include "dfe/xml/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/util/dates/datetime.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace pu = platform::util;
using namespace dfe;
using testing::HasSubstr;
using testing::Not;

namespace {

// Packs one case into most elements: a repeated cStat, mixed text and markup in xObs, a decimal
// comma in vTot and an upper-case TRUE.
const char* const kRetStatus =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<retConsStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
    "<tpAmb>2</tpAmb><verAplic>SP-CTe-01</verAplic><cStat>107</cStat>"
    "<xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF><dhRecbto>2024-03-05T07:08:09-03:00</dhRecbto>"
    "<tMed>1</tMed><xObs>a<b>b</b>c</xObs><vTot>12,50</vTot><ok>TRUE</ok><cStat>999</cStat>"
    "</retConsStatServCTe>";

// Adds a helper that turns a bare file name into a path inside the temporary folder.
struct TempDir : test_support::TempDir {
  std::string P(const std::string& n) const { return path + "/" + n; }
};

}  // namespace

TEST(TVAZaXmlDocument, ReadsAnAnswerByLocalNames) {
  TVAZaXmlDocument doc;
  doc.LoadFromXml(kRetStatus);
  TVAZaXmlNode* raiz = doc.Root();
  ASSERT_NE(raiz, nullptr);
  EXPECT_EQ(raiz->Name(), "retConsStatServCTe");
  // The xmlns declaration is listed under Namespaces, apart from the ordinary attributes.
  EXPECT_EQ(raiz->Namespaces().Count(), 1);
  EXPECT_EQ(raiz->Namespaces().Items(0)->Content(), "http://www.portalfiscal.inf.br/cte");
  EXPECT_EQ(ObterConteudoTag(raiz->Attributes().Items("versao")), "4.00");
  EXPECT_EQ(ObterConteudoTag(raiz->Attributes().Items("nao")), "");

  auto& filhos = raiz->Childrens();
  EXPECT_EQ(ObterConteudoTag(filhos.FindAnyNs("cStat"), TVAZaTipoCampo::tcInt).AsInteger(), 107);  // the first
  EXPECT_EQ(filhos.FindAllAnyNs("cStat").size(), 2u);
  EXPECT_EQ(ObterConteudoTag(filhos.Find("xMotivo"), TVAZaTipoCampo::tcStr).AsString(), "Serviço em Operação");
  // The -03:00 offset is not applied: 07:08:09 in the text stays 07:08:09 in the value.
  EXPECT_EQ(ObterConteudoTag(filhos.Find("dhRecbto"), TVAZaTipoCampo::tcDatHor).AsDateTime(),
            pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  // The content of a mixed element joins the text of its descendants, "a" + "b" + "c". InnerXml
  // below keeps the tags in between.
  EXPECT_EQ(ObterConteudoTag(filhos.Find("xObs"), TVAZaTipoCampo::tcStr).AsString(), "abc");
  EXPECT_EQ(filhos.Find("xObs")->InnerXml(), "a<b>b</b>c");
  EXPECT_EQ(filhos.Find("tMed")->OuterXml(), "<tMed>1</tMed>");
  // A decimal comma is accepted: "12,50" reads as 12.5.
  EXPECT_DOUBLE_EQ(ObterConteudoTag(filhos.Find("vTot"), TVAZaTipoCampo::tcDe2).AsDouble(), 12.5);
  EXPECT_TRUE(ObterConteudoTag(filhos.Find("ok"), TVAZaTipoCampo::tcBool).AsBoolean());

  // What is absent reads as the empty value of its type.
  TVAZaXmlNode* nada = filhos.FindAnyNs("ausente");
  EXPECT_EQ(nada, nullptr);
  // A search that finds nothing returns a null pointer, and ObterConteudoTag takes it as it is, so
  // callers can chain the two without a check.
  EXPECT_EQ(ObterConteudoTag(nada, TVAZaTipoCampo::tcStr).AsString(), "");
  EXPECT_EQ(ObterConteudoTag(nada, TVAZaTipoCampo::tcInt).AsInteger(), 0);
  EXPECT_FALSE(ObterConteudoTag(nada, TVAZaTipoCampo::tcBool).AsBoolean());
  EXPECT_EQ(ObterConteudoTag(nada, TVAZaTipoCampo::tcDat).AsDateTime().Value(), 0.0);

  // Iteration wraps round after its end.
  TVAZaXmlNode* xObs = filhos.Find("xObs");
  // Null means "start before the first child". Each call moves n forward; at the end the call
  // returns false and sets n back to null, so the next call begins again at the text "a".
  TVAZaXmlNode* n = nullptr;
  int vistos = 0;
  while (xObs->GetNextChild(n)) ++vistos;
  EXPECT_EQ(vistos, 3);  // "a", <b>, "c": children of every kind
  EXPECT_EQ(n, nullptr);
  ASSERT_TRUE(xObs->GetNextChild(n));
  EXPECT_EQ(n->NodeType(), TVAZaXmlNodeType::ntText);

  bool ok = false;
  EXPECT_EQ(StrToTipoAmbiente(ok, ObterConteudoTag(filhos.Find("tpAmb"), TVAZaTipoCampo::tcStr).AsString()),
            TVAZaTipoAmbiente::taHomologacao);
  EXPECT_TRUE(ok);
  // An unknown code still yields a usable-looking value, taProducao. Only the ok flag tells it
  // from a real match, so callers have to look at it.
  EXPECT_EQ(StrToTipoAmbiente(ok, "3"), TVAZaTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(NormatizarBoolean("TRUE"), "True");
  EXPECT_EQ(NormatizarBoolean("sim"), "False");
}

TEST(TVAZaXmlDocument, BadTextRaisesAndReloadReplaces) {
  TVAZaXmlDocument doc;
  try {
    // The b element is never closed, so the text is not well formed.
    doc.LoadFromXml("<a><b></a>");
    FAIL();
  } catch (const EVAZaXmlException& e) {
    EXPECT_STRNE(e.what(), "");  // the library's own message
  }
  doc.LoadFromXml("<a><b>1</b></a>");
  // Loading again drops the earlier tree instead of adding to it: b is gone and c is the root.
  doc.LoadFromXml("<c><d>2</d><e>x</e></c>");
  EXPECT_EQ(doc.Root()->Name(), "c");
  EXPECT_EQ(doc.Root()->Childrens().Find("b"), nullptr);
  EXPECT_EQ(doc.Root()->Childrens().Find("d")->AsInteger(), 2);
  EXPECT_THROW(doc.Root()->Childrens().Find("e")->AsDouble(), pu::EConvertError);
  // The root's content is its children's text run together, "2x", which is not a number.
  EXPECT_THROW(doc.Root()->AsInteger(), pu::EConvertError);
}

// A document from outside that declares an external entity must not make the
// parser read the file it names, nor go to the network.
TEST(TVAZaXmlDocument, ExternalEntitiesAreNotRead) {
  TempDir dir;
  {
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before anything is parsed.
    std::ofstream(dir.P("segredo.txt")) << "SEGREDO-DO-SERVIDOR";
    std::ofstream(dir.P("externo.dtd")) << "<!ENTITY dtdent \"DO-DTD\">";
  }
  // Declares three outside sources: a local file, a DTD pulled in through a parameter entity, and
  // a loopback URL. The body refers to the first and the last. The plain c element follows them,
  // to show that parsing goes on past references left unresolved.
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n"
                    "<!ENTITY xxe SYSTEM \"file://" + dir.P("segredo.txt") + "\">\n"
                    "<!ENTITY % ext SYSTEM \"file://" + dir.P("externo.dtd") + "\"> %ext;\n"
                    "<!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">\n"
                    "]>\n<r><a>&xxe;</a><b>&net;</b><c>fim</c></r>";
  std::ofstream(dir.P("doc.xml")) << xml;

  // Text, file and stream are separate ways into the parser, so each has to be shown to keep the
  // entities out. A new document each time stops one pass from hiding the result of another.
  for (int forma = 0; forma < 3; ++forma) {
    SCOPED_TRACE(forma);
    TVAZaXmlDocument doc;
    if (forma == 0) {
      doc.LoadFromXml(xml);
    } else if (forma == 1) {
      doc.LoadFromFile(dir.P("doc.xml"));
    } else {
      std::istringstream in(xml);
      doc.LoadFromStream(in);
    }
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_THAT(doc.Root()->Content(), Not(HasSubstr("SEGREDO")));
    EXPECT_THAT(doc.Root()->Content(), Not(HasSubstr("DO-DTD")));
    EXPECT_THAT(doc.Xml(), Not(HasSubstr("SEGREDO")));
    EXPECT_EQ(doc.Root()->Childrens().Find("c")->Content(), "fim");
  }
  TVAZaXmlDocument doc;
  // Asking an empty document for its root must do no harm to the load that follows.
  doc.Root();
  doc.LoadFromXml("<r/>");
  // A fragment cannot declare entities of its own.
  EXPECT_THROW(doc.Root()->ImportXml("<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + dir.P("segredo.txt") +
                                     "\">]><z>&x;</z>"),
               EVAZaXmlException);
  EXPECT_THAT(doc.Xml(), Not(HasSubstr("SEGREDO")));
}

TEST(TVAZaXmlDocument, BuildsSavesAndEdits) {
  TempDir dir;
  TVAZaXmlDocument doc("consStatServCTe", "http://www.portalfiscal.inf.br/cte");
  TVAZaXmlNode* raiz = doc.Root();
  // Setting the same name twice keeps one attribute with the last value, so versao ends as 3.00.
  raiz->SetAttribute("versao", "4.00");
  raiz->SetAttribute("versao", "3.00");  // replaced, not repeated
  EXPECT_EQ(raiz->Attributes().Count(), 1);
  raiz->AddChild("tpAmb").SetContent("2");
  TVAZaXmlNode& x = raiz->AddChild("xServ");
  x.SetContent("STATUS");
  // SetContent adds to the text already there instead of replacing it: "STATUS" and then " CTE"
  // give "STATUS CTE".
  x.SetContent(" CTE");
  // Content wrapped in CDATA markers becomes a real CDATA section, so the "<" inside it is written
  // out unescaped.
  raiz->AddChild("obs").SetContent("<![CDATA[a<b]]>");
  raiz->AppendChild(doc.CreateCDATA("c&d"));
  // The fragment has no single root. Its elements p and q are added in order and the loose text
  // between them is dropped.
  raiz->ImportXml("<p>1</p> texto solto <q a=\"2\"/>");

  EXPECT_EQ(x.Content(), "STATUS CTE");
  // tpAmb, xServ, obs, the CDATA section, p and q. The CDATA node counts although it is not an
  // element.
  EXPECT_EQ(raiz->Childrens().Count(), 6);
  EXPECT_EQ(raiz->Childrens().Find("q")->Attributes().Items("a")->Content(), "2");

  doc.SaveOptions = 32;  // unformatted
  // Unformatted output still has a line break after the declaration and another at the end.
  EXPECT_EQ(doc.Xml(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><tpAmb>2</tpAmb>"
            "<xServ>STATUS CTE</xServ><obs><![CDATA[a<b]]></obs><![CDATA[c&d]]><p>1</p><q a=\"2\"/>"
            "</consStatServCTe>\n");

  // Renames, removals and namespace changes keep the tree sound.
  raiz->Childrens().Find("tpAmb")->SetName("ambiente");
  raiz->Attributes().Items("versao")->SetName("ver");
  raiz->Childrens().Remove(raiz->Childrens().Find("p"));
  raiz->Namespaces().Items(0)->SetContent("urn:outro");
  TVAZaXmlDocument outro;
  outro.LoadFromXml("<z/>");
  TVAZaXmlNode* alheio = outro.Root();
  // Remove accepts only a node from its own list, so the root of another document is refused
  // instead of being unlinked from there.
  EXPECT_THROW(raiz->Childrens().Remove(alheio), EVAZaXmlException);
  EXPECT_THROW(raiz->SetName(""), EVAZaXmlException);
  // A blank namespace is refused just like an empty name.
  EXPECT_THROW(raiz->SetNamespace(" "), EVAZaXmlException);
  EXPECT_THROW(raiz->Attributes().Items(0)->SetName(""), EVAZaXmlException);
  raiz->SetNamespace("urn:extra", "ex");
  // Takes away the declaration the root was created with, after its address was changed to
  // urn:outro. The saved file must still parse and must no longer mention that address.
  raiz->Namespaces().Remove(raiz->Namespaces().Items(0));

  doc.SaveOptions = 1 | 32;
  doc.SaveToFile(dir.P("salvo.xml"));
  // A parser outside the wrapper judges the file, so an error made alike in writing and reading
  // would not go unnoticed.
  const auto xmllint = test_support::RunShell("xmllint --noout '" + dir.P("salvo.xml") + "'");
  EXPECT_EQ(xmllint.status, 0) << xmllint.output;
  TVAZaXmlDocument lido;
  lido.LoadFromFile(dir.P("salvo.xml"));
  // FindAnyNs looks at the local name only, so the check does not depend on which namespace the
  // element ended up in.
  EXPECT_EQ(lido.Root()->Childrens().FindAnyNs("ambiente")->Content(), "2");
  EXPECT_EQ(lido.Root()->Childrens().FindAnyNs("p"), nullptr);
  EXPECT_EQ(lido.Root()->Attributes().Items("ver")->Content(), "3.00");
  std::ostringstream os;
  lido.SaveToStream(os);
  EXPECT_THAT(os.str(), HasSubstr("xmlns:ex=\"urn:extra\""));
  EXPECT_THAT(os.str(), Not(HasSubstr("urn:outro")));

  doc.Clear();
  EXPECT_EQ(doc.Root(), nullptr);
}

TEST(TVAZaXmlDocument, DatesInEachOrder) {
  TVAZaXmlDocument doc;
  doc.LoadFromXml(
      "<r><a>05/03/2024 07:08:09</a><b>03/05/2024</b><c>20240305</c><d>2024-03-05T07:08:09Z</d><e>07:08:09</e>"
      "<f>070809</f><g>31/02/2024</g></r>");
  auto& f = doc.Root()->Childrens();
  // The format settles the order of day and month; the time after the date is read as well,
  // although the format does not mention it.
  EXPECT_EQ(f.Find("a")->AsDateTime("dd/mm/yyyy"), pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  EXPECT_EQ(ObterConteudoTag(f.Find("a"), TVAZaTipoCampo::tcDatVcto).AsDateTime(), pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  // Month first: 03/05/2024 is 5 March here, where tcDatVcto would read 3 May.
  EXPECT_EQ(ObterConteudoTag(f.Find("b"), TVAZaTipoCampo::tcDatUSA).AsDateTime(), pu::EncodeDate(2024, 3, 5));
  EXPECT_EQ(ObterConteudoTag(f.Find("c"), TVAZaTipoCampo::tcDatCFe).AsDateTime(), pu::EncodeDate(2024, 3, 5));
  // The trailing Z is accepted and shifts nothing.
  EXPECT_EQ(ObterConteudoTag(f.Find("d"), TVAZaTipoCampo::tcDatHor).AsDateTime(), pu::EncodeDateTime(2024, 3, 5, 7, 8, 9));
  EXPECT_EQ(ObterConteudoTag(f.Find("e"), TVAZaTipoCampo::tcHor).AsDateTime(), pu::EncodeTime(7, 8, 9));
  EXPECT_EQ(f.Find("e")->AsTime("hh:nn:ss"), pu::EncodeTime(7, 8, 9));
  EXPECT_EQ(ObterConteudoTag(f.Find("f"), TVAZaTipoCampo::tcHorCFe).AsDateTime(), pu::EncodeTime(7, 8, 9));
  // 31 February raises an error; it is not rolled over into March.
  EXPECT_THROW(ObterConteudoTag(f.Find("g"), TVAZaTipoCampo::tcDatVcto), pu::EConvertError);
}
