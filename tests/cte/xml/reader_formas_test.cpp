// Every form XML allows reads as the plain form our writers use: each fixture
// written in each form (checked well formed by xmllint) gives the same model,
// written again byte for byte, and the same alerts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cte/support/writer_fixture.h"
#include "cte/xml/evento_ret.h"
#include "cte/xml/reader.h"
#include "cte/xml/writer.h"
#include "platform/util/text/text.h"
#include "support/xml_formas.h"

namespace {

namespace pu = platform::util;

// Puts one alert on each line, so a failed assertion shows them all.
std::string Linhas(const std::vector<std::string>& l) {
  std::string r;
  for (const auto& s : l) r += s + "\n";
  return r;
}

// Without DUNEL_SOURCE_DIR the path is relative, so the test must then run from the source root.
std::string Fixture(const std::string& nome) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return cte_test::LerArquivo(std::string(s ? s : ".") + "/tests/fixtures/cte/" + nome);
}

// What one reading is judged by: the text the writer makes from the model, standing in for a
// field-by-field comparison, and the alerts the reader raised.
struct TLido {
  std::string escrito;
  std::vector<std::string> alertas;
};

// Reader and writer both work on the same local model, so the writer must run after LerXml. The
// result of LerXml is not checked: a text that is not taken in shows up as a different written
// text or different alerts.
TLido Ler(const std::string& xml) {
  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = xml;
  r.LerXml();
  cte::TCTeW w(c);
  w.GerarXml();
  return {w.Gerador.ArquivoFormatoXML, r.Alertas};
}

class FormasCTe : public ::testing::TestWithParam<const char*> {};

TEST_P(FormasCTe, CadaFormaLeOMesmoQueAFormaSimples) {
  // The time zone belongs to the whole process, so it is set before the first Ler; the reference
  // and each form are then read and written under the same one.
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzPCN);
  pu::SetProcessTimeZone(tz);
  const std::string simples = test_support::ComAcentos(Fixture(GetParam()));
  // Stops the test when the fixture is missing or has lost the text expected in it.
  ASSERT_NE(simples.find("FILHOS"), std::string::npos);
  const TLido esperado = Ler(simples);
  // The reference has to be free of alerts; otherwise a form that loses the same content would
  // still compare equal.
  ASSERT_TRUE(esperado.alertas.empty()) << Linhas(esperado.alertas);
  test_support::ParaCadaForma(simples, [&](const std::string& texto) {
    const TLido lido = Ler(texto);
    EXPECT_EQ(lido.escrito, esperado.escrito);
    EXPECT_EQ(lido.alertas, esperado.alertas);
  });
}

// Cases are named by index because GoogleTest takes only letters, digits and underscores in these
// names, and the file names contain dots.
INSTANTIATE_TEST_SUITE_P(Fixtures, FormasCTe,
                         ::testing::Values("cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml",
                                           "gtve_v400.xml"),
                         [](const auto& info) { return std::to_string(info.index); });

// The processed event, signature and answer included, in each form.
TEST(FormasEventoCTe, CadaFormaLeOMesmoQueAFormaSimples) {
  const std::string ns = "http://www.portalfiscal.inf.br/cte";
  const std::string chave = "35261211222333000181570010000001231000000016";
  // infEvento appears twice, once in the event and once in the answer, with different Ids and some
  // shared element names such as tpAmb, chCTe and tpEvento, so a mix-up between the two shows in
  // the summary built below.
  const std::string simples =
      "<procEventoCTe versao=\"4.00\" xmlns=\"" + ns + "\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID110110" +
      chave + "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" + chave +
      "</chCTe><dhEvento>2026-12-16T10:30:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento>"
      "<detEvento versaoEvento=\"4.00\"><evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao>"
      "<grupoAlterado>ide</grupoAlterado><campoAlterado>xObs</campoAlterado><valorAlterado>ENTREGA &amp; "
      "COLETA S\xC3\x83O PAULO</valorAlterado></infCorrecao><xCondUso>A Carta de Correcao e disciplinada</xCondUso>"
      "</evCCeCTe></detEvento></infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<Reference URI=\"#ID110110" + chave + "001\"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
      "<SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate>"
      "</X509Data></KeyInfo></Signature></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento Id=\"ID135260000012346\">"
      "<tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
      "registrado e vinculado a CT-e</xMotivo><chCTe>" + chave + "</chCTe><tpEvento>110110</tpEvento><xEvento>Carta "
      "de Correcao</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-16T10:31:05-03:00</dhRegEvento><nProt>"
      "135260000012346</nProt></infEvento></retEventoCTe></procEventoCTe>";
  // Flattens the event, its signature, the corrections and the answers into one string joined by
  // bars. A single comparison then covers them all, and a lost or repeated list item changes the
  // string.
  auto ler = [](const std::string& xml) {
    cte::evento::TRetEventoCTe r;
    r.Leitor.Arquivo = xml;
    // EXPECT is used because the fatal ASSERT macros return without a value, which a lambda
    // returning a string does not allow.
    EXPECT_TRUE(r.LerXml());
    const auto& ev = r.InfEvento;
    std::string s = ev.Id + "|" + ev.chCTe + "|" + ev.CNPJ + "|" + std::to_string(ev.dhEvento.Value()) + "|" +
                    std::to_string(ev.nSeqEvento) + "|" + r.signature.URI + "|" + r.signature.DigestValue + "|" +
                    r.signature.SignatureValue + "|" + r.signature.X509Certificate;
    // Each correction adds three segments, so both the number of items and their order count in
    // the comparison.
    for (int i = 0; i < ev.detEvento.infCorrecao.Count(); ++i) {
      const auto& c = ev.detEvento.infCorrecao.Items(i);
      s += "|" + c.grupoAlterado + "|" + c.campoAlterado + "|" + c.valorAlterado;
    }
    for (int i = 0; i < r.retEvento.Count(); ++i) {
      const auto& ri = r.retEvento.Items(i).RetInfEvento;
      s += "|" + std::to_string(ri.cStat) + "|" + ri.xMotivo + "|" + ri.nProt + "|" +
           std::to_string(ri.dhRegEvento.Value());
    }
    return s;
  };
  const std::string esperado = ler(simples);
  // Checks the reference itself before using it: the entity must have become a plain ampersand and
  // the two UTF-8 bytes must be intact. The hex escape ends at the letter O, which is not a hex
  // digit.
  ASSERT_NE(esperado.find("ENTREGA & COLETA S\xC3\x83O PAULO"), std::string::npos) << esperado;
  test_support::ParaCadaForma(simples, [&](const std::string& texto) { EXPECT_EQ(ler(texto), esperado); });
}

// A CT-e of the layout read carrying the tax group of a later one: the group
// is named once, not each element it holds.
TEST(LeiautePosterior, GrupoNomeadoUmaVez) {
  std::string xml = Fixture("cte_rodo_v400.xml");
  // The position is checked first because inserting at npos would throw instead of reporting a
  // clear failure.
  const size_t imp = xml.find("</imp>");
  ASSERT_NE(imp, std::string::npos);
  xml.insert(imp,
             "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>100.00</vBC><gIBSUF>"
             "<pIBSUF>0.10</pIBSUF><vIBSUF>0.10</vIBSUF></gIBSUF><vIBS>0.10</vIBS><gCBS><pCBS>0.90</pCBS>"
             "<vCBS>0.90</vCBS></gCBS></gIBSCBS></IBSCBS>");
  const TLido lido = Ler(xml);
  // Twelve elements go in, counting the outer one, but a single alert is expected, and its count
  // of 1 refers to the IBSCBS group. The ASSERT also protects the access to the first item below.
  ASSERT_EQ(lido.alertas.size(), 1u) << Linhas(lido.alertas);
  EXPECT_EQ(lido.alertas[0],
            "Conteúdo não lido: grupo <IBSCBS> (1 ocorrência(s)) de leiaute posterior ao lido, sem lugar no "
            "documento");
}

}  // namespace
