// The registry query, the distribution service and the generic send, with the
// transmit handler standing in for the authority.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/ws/cadastro.h"
#include "cte/ws/distribuicao.h"
#include "cte/support/ws_servicos_test_support.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"

namespace {

using namespace cte;
using namespace cte_ws_servicos_test;
namespace fs = std::filesystem;

// Answers are built from the inside out: DocZip compresses an XML and encodes it in Base64,
// RetDist puts such items into one batch inside an envelope, and CteProc supplies a small
// authorised document. The tests set an answer, run the service, and compare the text that was
// sent and, for the distribution, the files that were kept. CteProc takes the document's
// identifier as an argument while its protocol key stays fixed, so a test can pass an identifier
// that is not a key at all.
std::string DocZip(const std::string& nsu, const std::string& schema, const std::string& xml) {
  return "<docZip NSU=\"" + nsu + "\" schema=\"" + schema + "\">" + pu::EncodeBase64(pu::GZipCompress(xml)) +
         "</docZip>";
}

// docs may hold several items joined together. ultNSU stays at 43 and maxNSU at 50 whatever is
// passed in.
std::string RetDist(const std::string& docs, int cStat = 138) {
  return Envelope("cteDistDFeInteresseResult",
                  "<retDistDFeInt versao=\"1.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><verAplic>AN-1</verAplic>"
                  "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Documento(s) localizado(s)</xMotivo>"
                  "<dhResp>2026-12-16T11:00:00-03:00</dhResp><ultNSU>000000000000043</ultNSU>"
                  "<maxNSU>000000000000050</maxNSU><loteDistDFeInt>" + docs + "</loteDistDFeInt></retDistDFeInt>");
}

std::string CteProc(const std::string& idCTe) {
  return "<cteProc versao=\"4.00\" xmlns=\"" + Ns() + "\"><CTe><infCte Id=\"" + idCTe +
         "\" versao=\"4.00\"><ide><dhEmi>2026-12-01T10:00:00-03:00</dhEmi></ide><emit><CNPJ>11222333000181</CNPJ>"
         "<IE>111111111111</IE><xNome>Remetente SA</xNome></emit></infCte></CTe>" +
         ProtCTe("4.00", cte_test::Chave(57, 7), 100, "Autorizado", "AA==") + "</cteProc>";
}

TEST(DistribuicaoDFeCTe, DocumentoEEventoArquivadosPeloNome) {
  Ambiente a;
  a.comp.Configuracoes().Arquivos().Salvar = true;
  const std::string chave = cte_test::Chave(57, 7);
  // Two items in one answer, a document and an event, so that the order of the list and the last
  // name can both be checked.
  a.respostas = {RetDist(DocZip("42", "procCTe_v4.00.xsd", CteProc("CTe" + chave)) +
                         DocZip("43", "procEventoCTe_v4.00.xsd", ProcEventoCancelamento(chave, "135260000000777")))};
  TDistribuicaoDFe d(a.comp);
  d.cUFAutor = 35;
  d.CNPJCPF = "12345678000195";
  // Both numbers are set on purpose: the specific NSU has to win, and 42 must leave as
  // 000000000000042 with no trace of 40.
  d.ultNSU = "40";
  d.NSU = "42";
  ASSERT_TRUE(d.Executar()) << d.Msg();

  // The name joins the event type 110111, the 44-digit key and the sequence number in three
  // digits, here 001.
  const std::string evento = "110111" + chave + "001-procEventoCTe.xml";
  EXPECT_EQ(d.ListaArqs(), (std::vector<std::string>{chave + "-cte.xml", evento}));
  // With several items in the answer, NomeArq holds the name of the last one, while ListaArqs
  // keeps them in the order they came.
  EXPECT_EQ(d.NomeArq(), evento);
  for (const auto& item : d.retDistDFeInt().docZip) EXPECT_TRUE(fs::exists(item.NomeArq)) << item.NomeArq;

  // One NSU asked: ultNSU is not sent, the NSU goes with fifteen digits.
  ASSERT_EQ(a.enviados.size(), 1u);
  const std::string& env = a.enviados[0];
  EXPECT_NE(env.find("<cteDistDFeInteresse xmlns=\"" + Ns() + "/wsdl/CTeDistribuicaoDFe\"><cteDadosMsg>"
                     "<distDFeInt xmlns=\"" + Ns() + "\" versao=\"1.00\">"),
            std::string::npos)
      << env;
  EXPECT_NE(env.find("<consNSU><NSU>000000000000042</NSU></consNSU>"), std::string::npos) << env;
  // The whole envelope is searched, so even an empty ultNSU element would fail.
  EXPECT_EQ(env.find("ultNSU"), std::string::npos);
  EXPECT_TRUE(pu::EndsStr("/wsdl/CTeDistribuicaoDFe/cteDistDFeInteresse", a.acoes[0]));
}

TEST(DistribuicaoDFeCTe, IdentificadorForjadoNaoSaiDaPasta) {
  Ambiente a;
  a.comp.Configuracoes().Arquivos().Salvar = true;
  // 44 characters after "CTe" that climb out of the folder if taken as a path.
  const std::string forjado = "../../../../../../tmp/dunel-fora-da-pasta-xy";
  // This is the length of a real key, so a check on length alone would let it through. If an edit
  // changed the length, the test could pass for the wrong reason.
  ASSERT_EQ(forjado.size(), 44u);
  a.respostas = {RetDist(DocZip("42", "procCTe_v4.00.xsd", CteProc("CTe" + forjado)))};
  TDistribuicaoDFe d(a.comp);
  d.CNPJCPF = "12345678000195";
  ASSERT_TRUE(d.Executar()) << d.Msg();
  ASSERT_EQ(d.retDistDFeInt().docZip.Count(), 1);
  const std::string nome = d.retDistDFeInt().docZip.Items(0).NomeArq;
  // weakly_canonical resolves links and ".." on both sides, so the two paths are compared in the
  // same form. rfind with position 0 then tests whether the file's path begins with the folder's.
  const std::string pasta = fs::weakly_canonical(a.dir.path).string();
  EXPECT_EQ(fs::weakly_canonical(nome).string().rfind(pasta, 0), 0u) << nome;
  EXPECT_TRUE(fs::exists(nome)) << nome;
  // This is the place the identifier points to, with the usual ending added. A file left there
  // from another run would also fail the test.
  EXPECT_FALSE(fs::exists("/tmp/dunel-fora-da-pasta-xy-cte.xml"));
}

TEST(ConsultaCadastroCTe, UmNumeroSoEEnvelopeComONamespaceDoServico) {
  Ambiente a(TVersaoCTe::ve300);
  TCTeConsultaCadastro c(a.comp);
  c.SetCNPJ("12345678000195");
  // Setting one number clears the others, so the query goes out with the IE alone although the
  // CNPJ was set first.
  c.SetIE("110042490114");
  EXPECT_TRUE(c.CNPJ().empty());
  EXPECT_EQ(c.IE(), "110042490114");
  EXPECT_TRUE(c.CPF().empty());

  a.respostas = {Envelope("consultaCadastro4Result",
                          "<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons>"
                          "<verAplic>SP-1</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência"
                          "</xMotivo><UF>SP</UF><IE>110042490114</IE><dhCons>2026-12-16T11:00:00-03:00</dhCons>"
                          "<cUF>35</cUF></infCons></retConsCad>")};
  ASSERT_TRUE(c.Executar()) << c.Msg();
  EXPECT_EQ(c.cStat, 111);
  EXPECT_EQ(c.UF, "SP");
  ASSERT_EQ(a.enviados.size(), 1u);
  const std::string& env = a.enviados[0];
  // The pieces are matched as one run of text, so nothing may come between the service's body
  // element and the query inside it, and each must declare its own namespace.
  EXPECT_NE(env.find("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                     "CadConsultaCadastro4\"><ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.00\">"),
            std::string::npos)
      << env;
  EXPECT_EQ(env.find("Header"), std::string::npos);
  EXPECT_NE(env.find("<IE>110042490114</IE>"), std::string::npos);
  EXPECT_EQ(a.acoes[0], "http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4/consultaCadastro");

  // The same object runs again: an empty result must raise an exception and not pass on the
  // strength of the 111 left by the first call.
  a.respostas = {Envelope("consultaCadastro4Result", "")};
  EXPECT_THROW(c.Executar(), dfe::EVAZaDFeException);
}

TEST(EnvioWebServiceCTe, PostaNoEnderecoComAAcaoEOCabecalhoDaVersao) {
  Ambiente a;
  TCTeEnvioWebService e(a.comp);
  e.URLEnvio = "https://127.0.0.1:9/ws/qualquer.asmx";
  e.SoapActionEnvio = "http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4";
  e.XMLEnvio = "<consSitCTe xmlns=\"" + Ns() + "\" versao=\"4.00\"><tpAmb>2</tpAmb></consSitCTe>";
  a.respostas = {Envelope("cteConsultaCTResult", RetConsSit(217, "Nao consta"))};
  // This returns true although the answer's status is 217. The generic send delivers the answer
  // without judging it, whereas the situation query returns false for the same status.
  ASSERT_TRUE(e.Executar());
  EXPECT_EQ(e.Versao(), "4.00");
  ASSERT_EQ(a.enviados.size(), 1u);
  EXPECT_EQ(a.urls[0], e.URLEnvio);
  EXPECT_EQ(a.acoes[0], e.SoapActionEnvio);
  // The action text doubles as the namespace of the header. The header is written even at 4.00,
  // where the situation query sends none.
  EXPECT_NE(a.enviados[0].find("<cteCabecMsg xmlns=\"" + e.SoapActionEnvio +
                               "\"><cUF>35</cUF><versaoDados>4.00</versaoDados></cteCabecMsg>"),
            std::string::npos)
      << a.enviados[0];
  // RetWS starts at the result element, so the SOAP envelope has already been removed.
  EXPECT_EQ(e.RetWS().rfind("<cteConsultaCTResult", 0), 0u) << e.RetWS();
}

}  // namespace
