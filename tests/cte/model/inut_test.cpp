// The voiding request inutCTe, judged by xmllint with the published schema and
// by xmlsec1 once signed, and the processed voiding read back for its print.
#include <gtest/gtest.h>

#include <string>

#include "cte/model/inut.h"
#include "cte/support/evento_test_support.h"
#include "dfe/ssl/facade.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace {

namespace pu = platform::util;
using cte::TinutCTe;
using cte::TRetInutCTe;
using cte_evento_test::Schema;
using cte_evento_test::Xmllint;
using test_support::TempDir;

// The digits of the CNPJ that Preencher supplies with dots, slash and dash. Comparing against this
// constant therefore also checks that the punctuation is gone from the ID and from the value read
// back.
const char* kCNPJ = "12345678000195";

// Baseline request that generates without alerts; the tests call it first and then change what
// they need. The CNPJ is punctuated and the year has four digits on purpose, since the written
// forms differ from both.
void Preencher(TinutCTe& i) {
  i.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  i.cUF = 35;
  i.ano = 2026;
  i.CNPJ = "12.345.678/0001-95";
  i.modelo = 57;
  i.serie = 1;
  i.nCTIni = 10;
  i.nCTFin = 15;
  i.xJust = "Numeracao pulada por falha no sistema";
  i.Versao = "3.00";
}

// Signs in memory with the test company's PFX. The last two arguments name the root element and
// the element whose Id the signature refers to, so infInut here must agree with the element given
// to xmlsec1 in --id-attr.
std::string Assinar(const std::string& xml) {
  dfe::TDFeSSL ssl;
  ssl.SetSSLCryptLib(dfe::TSSLCryptLib::cryOpenSSL);
  ssl.SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  ssl.SetDadosPFX(dunel::test::PkiRead("empresa.pfx"));
  ssl.SetSenha(dunel::test::kPkiPassword);
  return ssl.Assinar(xml, "inutCTe", "infInut");
}

// Returns the text between the first a and the first b after it. With "<ano>26</ano>", i is 0 and
// f is 7, so the result is two characters from position 5: "26". A missing marker gives an empty
// string, the same as an empty element.
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  const auto i = s.find(a);
  if (i == std::string::npos) return {};
  const auto f = s.find(b, i + a.size());
  return f == std::string::npos ? std::string() : s.substr(i + a.size(), f - i - a.size());
}

TEST(InutCTePedido, Layout300ValidaEAssinaturaConfere) {
  TinutCTe inut;
  Preencher(inut);
  ASSERT_TRUE(inut.GerarXML());
  // "ID", state, CNPJ, model, series in three, both numbers in nine digits.
  EXPECT_EQ(inut.ID, std::string("ID35") + kCNPJ + "57001000000010000000015");
  // 2 for "ID", 2 for the state, 14 for the CNPJ, 2 for the model, 3 for the series and 9 for each
  // number make 41. The year takes no part in the ID.
  EXPECT_EQ(inut.ID.size(), 41u);
  const std::string& xml = inut.Gerador.ArquivoFormatoXML;
  // The year 2026 goes out as its last two digits. The series is padded to 001 in the ID but stays
  // a plain 1 in its own element.
  EXPECT_EQ(Entre(xml, "<ano>", "</ano>"), "26");
  EXPECT_EQ(Entre(xml, "<serie>", "</serie>"), "1");

  const std::string assinado = Assinar(xml);
  TempDir tmp;
  std::string saida;
  // xmlsec1 has no schema to tell it that Id is an identifier, so --id-attr declares it for
  // infInut; without that the "#ID..." reference of the signature would not resolve. The test CA
  // is given as trusted so that the certificate chain can be built.
  EXPECT_EQ(dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                        dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) +
                                        " --id-attr:Id http://www.portalfiscal.inf.br/cte:infInut " +
                                        dunel::test::ShellQuote(tmp.Write("inut.xml", assinado)),
                                    &saida),
            0)
      << saida;
  // Only the 4.00 schema ships; its request has the 3.00 shape under another version number.
  const std::string comoV4 = pu::ReplaceFirst(assinado, "versao=\"3.00\"", "versao=\"4.00\"");
  // xmllint judges structure and not the digest, so the version may be changed after signing for
  // this check. The signature check above runs on the unchanged text.
  EXPECT_EQ(Xmllint(comoV4, Schema("inutCTe_v4.00.xsd"), tmp, &saida), 0) << saida << comoV4;
}

TEST(InutCTePedido, DadosRuinsViramAlertasEOXMLSaiAssimMesmo) {
  struct Caso {
    const char* nome;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*mudar)(TinutCTe&);
    const char* alerta;
  };
  // Each row breaks one field of the valid request: 9 is below the first number 10, the CNPJ ends
  // in 00 instead of its check digits 95, and 20 is not a state code.
  const Caso casos[] = {
      {"final menor", [](TinutCTe& i) { i.nCTFin = 9; }, "O numero final não pode ser menor que o inicial"},
      {"CNPJ", [](TinutCTe& i) { i.CNPJ = "12345678000100"; }, "Conteúdo inválido"},
      {"UF", [](TinutCTe& i) { i.cUF = 20; }, "Conteúdo inválido"},
      {"justificativa curta", [](TinutCTe& i) { i.xJust = "curta"; }, "Tamanho menor que o mínimo permitido"},
      {"ID curto", [](TinutCTe& i) { i.CNPJ = "123"; }, "ID de inutilização inválido"},
  };
  for (const auto& c : casos) {
    TinutCTe inut;
    Preencher(inut);
    c.mudar(inut);
    EXPECT_FALSE(inut.GerarXML()) << c.nome;
    // The alerts are joined before searching, so a case passes wherever its message stands in the
    // list and however many others come with it.
    std::string todos;
    for (const auto& a : inut.Gerador.ListaDeAlertas) todos += a + "\n";
    EXPECT_NE(todos.find(c.alerta), std::string::npos) << c.nome << ": " << todos;
    EXPECT_NE(inut.Gerador.ArquivoFormatoXML.find("</inutCTe>"), std::string::npos) << c.nome;
  }
}

TEST(InutCTePedido, JustificativaEmUmaLinhaSemAcentosNemEspacosDobrados) {
  TinutCTe inut;
  Preencher(inut);
  // With both options off, the clean-up seen below must come from the handling of xJust itself.
  // The accents go, the double space becomes one, and the CR LF pair becomes a single semicolon.
  inut.Gerador.Opcoes.RetirarAcentos = false;
  inut.Gerador.Opcoes.RetirarEspacos = false;
  inut.xJust = "Numeração  pulada\r\npor falha";
  inut.GerarXML();
  EXPECT_EQ(Entre(inut.Gerador.ArquivoFormatoXML, "<xJust>", "</xJust>"), "Numeracao pulada;por falha");
}

// The processed voiding as the service saves it: the signed request and the answer.
std::string ProcInut(const std::string& pedidoAssinado, int cStat) {
  // An XML declaration may stand only at the very start of a document, so the one of the request
  // has to go before the request is nested in the envelope.
  const std::string sem = cte_evento_test::SemDeclaracao(pedidoAssinado);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" "
         "xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
         sem +
         "<retInutCTe versao=\"3.00\"><infInut Id=\"ID135260000000321\"><tpAmb>2</tpAmb>"
         "<verAplic>SP-CTe-1</verAplic><cStat>" +
         std::to_string(cStat) +
         "</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>26</ano>"
         "<CNPJ>12345678000195</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>15</nCTFin>"
         "<dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto><nProt>135260000000321</nProt></infInut></retInutCTe>"
         "</ProcInutCTe>";
}

TEST(InutCTeLeitura, InutilizacaoProcessadaVoltaComPedidoRespostaEAssinatura) {
  TinutCTe origem;
  Preencher(origem);
  // Also fills origem.ID, which the comparisons below rely on.
  origem.GerarXML();
  const std::string assinado = Assinar(origem.Gerador.ArquivoFormatoXML);
  TempDir tmp;
  const std::string arq = tmp.Write("35-procInutCTe.xml", ProcInut(assinado, 102));

  TinutCTe lido;
  ASSERT_TRUE(lido.LerXML(arq));
  EXPECT_EQ(lido.ID, origem.ID);
  EXPECT_EQ(lido.Versao, "3.00");
  EXPECT_EQ(lido.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
  EXPECT_EQ(lido.cUF, 35);
  EXPECT_EQ(lido.CNPJ, kCNPJ);
  EXPECT_EQ(lido.modelo, 57);
  EXPECT_EQ(lido.nCTIni, 10);
  EXPECT_EQ(lido.nCTFin, 15);
  EXPECT_EQ(lido.xJust, origem.xJust);
  // The reference is the request's ID behind a "#", which ties the signature read back to this
  // infInut.
  EXPECT_EQ(lido.signature.URI, "#" + origem.ID);
  EXPECT_EQ(lido.signature.DigestValue, Entre(assinado, "<DigestValue>", "</DigestValue>"));
  EXPECT_FALSE(lido.signature.X509Certificate.empty());

  const auto& r = lido.RetInutCTe;
  // The answer carries an Id of its own, ID135260000000321, yet the expected value is the ID of
  // the request.
  EXPECT_EQ(r.Id, origem.ID);
  EXPECT_EQ(r.cStat, 102);
  EXPECT_EQ(r.versao, "3.00");
  EXPECT_EQ(r.verAplic, "SP-CTe-1");
  EXPECT_EQ(r.nProt, "135260000000321");
  EXPECT_EQ(r.Modelo, 57);
  EXPECT_EQ(r.Serie, 1);
  EXPECT_EQ(r.nCTIni, 10);
  EXPECT_EQ(r.nCTFin, 15);
  // The answer has no xJust element, so this text can come only from the request saved beside it.
  EXPECT_EQ(r.xJust, origem.xJust);
  // The clock time is expected as written before the -03:00 offset, not moved to UTC.
  EXPECT_EQ(pu::FormatDateTime("dd/mm/yyyy hh:nn:ss", r.dhRecbto), "16/12/2026 10:31:02");

  // Written again from what was read, the request is the one signed.
  lido.Gerador.Opcoes = origem.Gerador.Opcoes;
  lido.GerarXML();
  // Nothing is signed again here: the SignatureValue must be carried from what LerXML stored into
  // the new text.
  EXPECT_EQ(Entre(lido.Gerador.ArquivoFormatoXML, "<SignatureValue>", "</SignatureValue>"),
            Entre(assinado, "<SignatureValue>", "</SignatureValue>"));
}

TEST(InutCTeLeitura, RecusaNaoTrazFaixaEFaltaDeGrupoDaFalso) {
  TRetInutCTe ret;
  ret.Leitor.Arquivo =
      "<retInutCTe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><infInut><tpAmb>2</tpAmb>"
      "<verAplic>SP</verAplic><cStat>241</cStat><xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo>"
      "<cUF>35</cUF><ano>26</ano><nCTIni>10</nCTIni></infInut></retInutCTe>";
  // True means that the answer was read, not that the voiding was granted; the caller still has to
  // look at cStat. The state is kept on a refusal, but the ano and nCTIni present in the text are
  // left at zero.
  ASSERT_TRUE(ret.LerXml());
  EXPECT_EQ(ret.cStat, 241);
  EXPECT_EQ(ret.cUF, 35);
  EXPECT_EQ(ret.nCTIni, 0);  // the range belongs to a voiding that was granted
  EXPECT_EQ(ret.ano, 0);

  TRetInutCTe vazio;
  // Well-formed XML with another root counts as a failed read, even though it holds a cStat.
  vazio.Leitor.Arquivo = "<retConsSitCTe><cStat>100</cStat></retConsSitCTe>";
  EXPECT_FALSE(vazio.LerXml());
  TinutCTe inut;
  EXPECT_FALSE(inut.LerXMLFromString("não é XML"));
}

}  // namespace
