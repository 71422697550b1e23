// Every form XML allows reads as the plain form our writers use: each
// manifest and event written in each form (checked well formed by xmllint)
// gives the same model, written again byte for byte, and the same alerts.
// And a waterway manifest without a kind of navigation is written again
// without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "mdfe/support/test_support.h"
#include "mdfe/xml/evento_ret.h"
#include "mdfe/xml/reader.h"
#include "mdfe/xml/writer.h"
#include "support/xml_formas.h"

namespace mdfe_test {
namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string and no
// error, so callers have to check the content.
std::string Fixture(const std::string& nome) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream f(std::string(s ? s : ".") + "/tests/fixtures/mdfe/" + nome, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// What one reading is judged by. Models are compared through the text written from them, so a
// field the writer leaves out is not covered.
struct TLido {
  std::string escrito;
  std::vector<std::string> alertas;
};

// The result of LerXml is not looked at; a reading that lost something shows up as a different
// text or as alerts.
TLido Ler(const std::string& xml) {
  TMDFe m;
  TMDFeR r(m);
  r.Leitor.Arquivo = xml;
  r.LerXml();
  return {Gerar(m), r.Alertas};
}

// The manifest is filled, signed and authorised before it is written, so the signature and the
// protocol are part of what each form must preserve.
std::string Aquaviario() {
  TMDFe m;
  PreencherAquaviario(m);
  AssinarFicticio(m);
  Autorizar(m);
  return Gerar(m);
}

// The text comes from a function so that it is built inside the test body, after FusoFixo, and not
// while the cases are being registered.
struct CasoManifesto {
  const char* nome;
  std::function<std::string()> texto;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the object's raw
// bytes.
void PrintTo(const CasoManifesto& c, std::ostream* os) { *os << c.nome; }

class FormasMDFe : public ::testing::TestWithParam<CasoManifesto> {};

TEST_P(FormasMDFe, CadaFormaLeOMesmoQueAFormaSimples) {
  FusoFixo();
  const std::string simples = test_support::ComAcentos(GetParam().texto());
  // Stops the test if the sample lacks this word, which also catches a fixture that could not be
  // opened.
  ASSERT_NE(simples.find("FILHOS"), std::string::npos);
  // The reference is the plain form read and written again, not the source text, because the
  // fixture is indented and the writer's output need not match it. It must have no alerts:
  // otherwise the same loss in both readings would pass as equal.
  const TLido esperado = Ler(simples);
  ASSERT_TRUE(esperado.alertas.empty()) << Alertas(esperado.alertas);
  test_support::ParaCadaForma(simples, [&](const std::string& texto) {
    const TLido lido = Ler(texto);
    EXPECT_EQ(lido.escrito, esperado.escrito);
    EXPECT_EQ(lido.alertas, esperado.alertas);
  });
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Manifestos, FormasMDFe,
                         ::testing::Values(CasoManifesto{"rodoviario",
                                                         [] { return Fixture("mdfe_rodo_indentado_v300.xml"); }},
                                           CasoManifesto{"aquaviario", Aquaviario}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(FormasEventoMDFe, CadaFormaLeOMesmoQueAFormaSimples) {
  const std::string ns = "http://www.portalfiscal.inf.br/mdfe";
  const std::string chave = "35261211222333000181580010000003211135792460";
  // The signature's URI is "#" followed by the event's Id: ID, 110112, the key and 01. The reason
  // text holds an escaped ampersand and the two UTF-8 bytes of Ã, so forms that change escaping or
  // encoding have something to act on. The hex escape ends at the O; a letter from A to F there
  // would be taken into it.
  const std::string simples =
      "<procEventoMDFe versao=\"3.00\" xmlns=\"" + ns + "\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110112" +
      chave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chMDFe>" + chave +
      "</chMDFe><dhEvento>2026-12-17T09:00:00-03:00</dhEvento><tpEvento>110112</tpEvento><nSeqEvento>1</nSeqEvento>"
      "<detEvento versaoEvento=\"3.00\"><evEncMDFe><descEvento>Encerramento</descEvento><nProt>935260000012345"
      "</nProt><dtEnc>2026-12-17</dtEnc><cUF>35</cUF><cMun>3550308</cMun></evEncMDFe></detEvento></infEvento>"
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#ID110112" + chave +
      "01\"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo><SignatureValue>c2lnbmF0dXJl</SignatureValue>"
      "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature></eventoMDFe>"
      "<retEventoMDFe versao=\"3.00\"><infEvento Id=\"ID935260000000777\"><tpAmb>2</tpAmb><verAplic>SVRS1</verAplic>"
      "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a MDF-e &amp; S\xC3\x83O PAULO"
      "</xMotivo><chMDFe>" + chave + "</chMDFe><tpEvento>110112</tpEvento><xEvento>Encerramento</xEvento>"
      "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-17T09:00:01-03:00</dhRegEvento><nProt>935260000000777</nProt>"
      "</infEvento></retEventoMDFe></procEventoMDFe>";
  // Joins the fields into one string so that a single comparison covers them all. A field not
  // listed here is not compared between forms.
  auto ler = [](const std::string& xml) {
    TRetEventoMDFe r;
    r.Leitor.Arquivo = xml;
    EXPECT_TRUE(r.LerXml());
    const auto& ev = r.InfEvento;
    std::string s = ev.Id + "|" + ev.chMDFe + "|" + ev.CNPJCPF + "|" + std::to_string(ev.dhEvento.Value()) + "|" +
                    std::to_string(ev.nSeqEvento) + "|" + ev.detEvento.nProt + "|" +
                    std::to_string(ev.detEvento.dtEnc.Value()) + "|" + std::to_string(ev.detEvento.cMun) + "|" +
                    r.signature.URI + "|" + r.signature.DigestValue + "|" + r.signature.SignatureValue + "|" +
                    r.signature.X509Certificate;
    // Each answer adds its own stretch, so one that is lost or read twice changes the string.
    for (int i = 0; i < r.retEvento.Count(); ++i) {
      const auto& ri = r.retEvento.Items(i).RetInfEvento;
      s += "|" + std::to_string(ri.cStat) + "|" + ri.xMotivo + "|" + ri.nProt + "|" +
           std::to_string(ri.dhRegEvento.Value());
    }
    return s;
  };
  const std::string esperado = ler(simples);
  // Comparing forms with each other would not notice an error common to all of them, so the
  // decoded ampersand and accent are checked once here.
  ASSERT_NE(esperado.find("MDF-e & S\xC3\x83O PAULO"), std::string::npos) << esperado;
  test_support::ParaCadaForma(simples, [&](const std::string& texto) { EXPECT_EQ(ler(texto), esperado); });
}

// The element is optional: a manifest that gives none is not made to say "interior".
TEST(AquaviarioSemTipoDeNavegacao, EscritoDeNovoSemTpNav) {
  FusoFixo();
  std::string xml = Aquaviario();
  const size_t ini = xml.find("<tpNav>");
  ASSERT_NE(ini, std::string::npos);
  // The closing tag is 8 characters long, so the cut runs from the start of the opening tag
  // through the end of the closing one.
  xml.erase(ini, xml.find("</tpNav>") + 8 - ini);
  const TLido lido = Ler(xml);
  EXPECT_EQ(lido.escrito.find("<tpNav>"), std::string::npos);
  // The whole text must match, so reading without the element must not alter anything else either.
  EXPECT_EQ(lido.escrito, xml);
  EXPECT_TRUE(lido.alertas.empty()) << Alertas(lido.alertas);
}

}  // namespace
}  // namespace mdfe_test
