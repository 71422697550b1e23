// The protCTe element shared by the writer and the processed-document envelope.
#include "cte/xml/protcte.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace {

// The text of the first element named `tag`, as libxml2 reads it back.
std::string TextoLido(const std::string& xml, const std::string& tag) {
  // The length goes in as an int and the text is not read up to a null byte. XML_PARSE_NONET keeps
  // libxml2 from fetching anything over the network while it parses.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET);
  if (!doc) return "<não lido>";
  std::string r = "<ausente>";
  // Walks the tree in document order without recursion: children first, then the next sibling,
  // climbing while there is none. From the last element the climb passes the document node, whose
  // parent is null, and that ends the loop.
  for (xmlNodePtr n = xmlDocGetRootElement(doc); n;) {
    if (n->type == XML_ELEMENT_NODE && tag == reinterpret_cast<const char*>(n->name)) {
      // Entities come back resolved in a copy that the caller owns, so the text can be compared
      // with the raw model value and has to be released with xmlFree.
      xmlChar* c = xmlNodeGetContent(n);
      r = reinterpret_cast<const char*>(c);
      xmlFree(c);
      break;
    }
    if (n->children) n = n->children;
    else {
      while (n && !n->next) n = n->parent;
      if (n) n = n->next;
    }
  }
  xmlFreeDoc(doc);
  return r;
}

// Id, cMsg and xMsg stay unset, which the layout test relies on; the receipt time is not set here
// either, because the tests hand it to GerarProtCTeXML as text.
cte::TProcCTe Protocolo() {
  cte::TProcCTe p;
  p.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  p.verAplic = "SP-CTe-1.0";
  p.chCTe = "35240312345678000195570010000001231000000016";
  p.nProt = "135240000000001";
  p.digVal = "abc+/=";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso do CT-e";
  return p;
}

TEST(ProtCTeXml, LayoutWithoutIdAndWithoutFiscalMessage) {
  // Comparing the whole text also fixes the order of the elements and proves that neither an Id
  // attribute nor an infFisco group appears.
  EXPECT_EQ(cte::GerarProtCTeXML(Protocolo(), "4.00", "2024-03-10T10:00:05-03:00"),
            "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe-1.0</verAplic>"
            "<chCTe>35240312345678000195570010000001231000000016</chCTe>"
            "<dhRecbto>2024-03-10T10:00:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
            "<digVal>abc+/=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
            "</infProt></protCTe>");
}

TEST(ProtCTeXml, IdAndFiscalMessage) {
  auto p = Protocolo();
  p.Id = "CTe135240000000001";
  p.cMsg = 7;
  p.xMsg = "Mensagem";
  const std::string x = cte::GerarProtCTeXML(p, "4.00", "2024-03-10T10:00:05");
  EXPECT_NE(x.find("<infProt Id=\"CTe135240000000001\">"), std::string::npos) << x;
  // The fiscal message is a sibling that follows infProt, not a child of it.
  EXPECT_NE(x.find("</infProt><infFisco><cMsg>7</cMsg><xMsg>Mensagem</xMsg></infFisco></protCTe>"), std::string::npos)
      << x;
}

// The authority's values are outside input: markup in them must stay text.
TEST(ProtCTeXml, ValuesAreEscaped) {
  auto p = Protocolo();
  // Written raw, this value would close the attribute and open an element of its own.
  p.Id = "ID\"><x a=\"";
  // The "&amp;" here is five literal characters, so its ampersand has to be escaped once more to
  // read back the same.
  p.xMotivo = "Rejeição: <b>&amp;</b> 'x'";
  // cMsg is not set in this case, yet xMsg must still be written.
  p.xMsg = "</xMsg></infFisco><evil/>";
  const std::string x = cte::GerarProtCTeXML(p, "4.00", "2024-03-10T10:00:05");
  EXPECT_EQ(TextoLido(x, "xMotivo"), p.xMotivo) << x;
  EXPECT_EQ(TextoLido(x, "xMsg"), p.xMsg) << x;
  EXPECT_EQ(TextoLido(x, "evil"), "<ausente>") << x;
}

}  // namespace
