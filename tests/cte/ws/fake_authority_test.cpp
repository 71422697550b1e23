// End to end against the fake authority over TLS with the company's client
// certificate: the status service, the synchronous submission of a signed
// CT-e, CT-e OS and GTV-e, and a batch below layout 4.00 polled to its end.
// What the authority received is decoded and judged by xmllint and xmlsec1;
// what was kept is judged by xmllint against the processed-document schemas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cte/conhecimentos.h"
#include "cte/ws/webservice.h"
#include "cte/ws/recepcao.h"
#include "cte/support/ws_test_support.h"
#include "dfe/ssl/facade.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"

namespace {

using namespace cte;
using namespace cte_ws_test;
using test_support::TFakeAuthority;
namespace fs = std::filesystem;

// Each name is both a file in the answers folder and the key passed to Responder. SetUp has to
// create all of them before the server starts, so a new service needs its name added to that list
// too.
const char* const kStatus = "CTeStatusServicoV4_cteStatusServicoCT.xml";
const char* const kSinc = "CTeRecepcaoSincV4_cteRecepcao.xml";
const char* const kOS = "CTeRecepcaoOSV4_cteRecepcaoOS.xml";
const char* const kGTVe = "CTeRecepcaoGTVeV4_cteRecepcaoGTVe.xml";
const char* const kLote = "CteRecepcao_cteRecepcaoLote.xml";
const char* const kRetLote = "CteRetRecepcao_cteRetRecepcao.xml";

// Members are destroyed in reverse order, so the component goes first, then the server, and last
// the folder whose paths both were given.
struct AutoridadeFicticiaCTe : ::testing::Test {
  TempDir dir;
  std::string respostas;
  std::unique_ptr<TFakeAuthority> fake;
  std::unique_ptr<TVAZaCTe> comp;
  std::vector<std::string> log;

  void SetUp() override {
    // A proxy named in the environment could take requests meant for the local server. The
    // variables stay unset for the rest of the test process.
    for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
    fs::create_directories(dir.path + "/pki");
    const auto pki = test_support::TTestPki::Make(dir.path + "/pki", "server-only");
    respostas = dir.path + "/answers";
    // The server learns its answer names when it starts; the contents are
    // written as each step needs them.
    for (const char* k : {kStatus, kSinc, kOS, kGTVe, kLote, kRetLote}) dir.Write(std::string("answers/") + k, "-");

    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = dir.path + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    // The two directions of trust use different roots: this one judges the client certificate,
    // while the server's own certificate is judged by the CA generated above, given to the
    // component as its bundle.
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = respostas;
    // Both limits leave ample room, since the longest test here makes three requests.
    o.MaxSeconds = 60;
    o.MaxRequests = 20;
    fake = std::make_unique<TFakeAuthority>(o);

    comp = std::make_unique<TVAZaCTe>();
    // The server has to be running by now, because its base URL goes into the component's
    // configuration.
    Configurar(*comp, dir.path, TVersaoCTe::ve400, fake->BaseURL());
    comp->SSL().CABundle = pki.CA;
    comp->OnGerarLog = [this](const std::string& l, bool&) { log.push_back(l); };
  }

  // Truncates and rewrites the whole answer. The stream is a temporary, so the file is flushed and
  // closed before the call returns and the next request finds the complete text.
  void Responder(const char* chave, const std::string& texto) {
    std::ofstream(respostas + "/" + chave, std::ios::binary | std::ios::trunc) << texto;
  }
  // Copies one of the stock answers under the given key. The stock file must exist, because the
  // read result is dereferenced directly.
  void ResponderCom(const char* chave, const std::string& modelo) {
    Responder(chave, *pu::ReadFileBytes(TFakeAuthority::DefaultAnswersFolder() + "/" + modelo));
  }
  // The document the authority received, out of its Base64 and gzip.
  std::string Recebido(const test_support::TRecordedRequest& r, const std::string& servico) {
    // Undoes the sender's packing in reverse, Base64 first and then gzip. The opening tag is
    // matched with its namespace, so for CTeRecepcaoSincV4 the body must name that very service.
    return pu::GZipDecompress(pu::DecodeBase64(
        Entre(r.Body, "<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/" + servico + "\">",
              "</cteDadosMsg>")));
  }
};

// One service object is run twice against different answers. Executar reports the authority's
// state and not just a completed exchange, so 108 gives false although the request itself went
// well.
TEST_F(AutoridadeFicticiaCTe, StatusEmOperacaoEParalisado) {
  ResponderCom(kStatus, "CTeStatusServicoV4_cteStatusServicoCT.xml");
  TCTeStatusServico status(*comp);
  ASSERT_TRUE(status.Executar()) << status.Msg();
  EXPECT_EQ(status.cStat, 107);
  // The search is for one log entry equal to the whole text, including the spaces before line
  // breaks and the labels whose values are empty.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: FAKE-4.00 \r\nStatus Código: 107\r\n"
                      "Status Descrição: Servico em Operacao\r\nUF: RS\r\nRecebimento: 16/12/2026 10:00:00\r\n"
                      "Tempo Médio: 1\r\nRetorno: \r\nObservação: \r\n"),
            log.end());

  ResponderCom(kStatus, "cte_status_108.xml");
  EXPECT_FALSE(status.Executar());
  EXPECT_EQ(status.cStat, 108);
  EXPECT_EQ(status.xMotivo, "Servico Paralisado Momentaneamente (curto prazo)");

  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[0].Meta.find("12345678000195"), std::string::npos) << pedidos[0].Meta;
  std::string saida;
  // The status request travels as plain XML, unlike the submissions that Recebido unpacks, so the
  // text between the tags goes straight to the schema check.
  EXPECT_TRUE(ValidarXSD(Entre(pedidos[0].Body, "CTeStatusServicoV4\">", "</cteDadosMsg>"),
                         "consStatServCTe_v4.00.xsd", saida))
      << saida;
}

// One row per document model. Part of it shapes the answer the server gives (key, result element,
// root), part judges what arrived and what was saved (service, two schemas), and the last names
// the stock rejection.
struct Modelo {
  const char* nome;
  TModeloCTe modelo;
  const char* chaveResposta;
  const char* servico;
  const char* resultado;
  const char* raiz;
  const char* xsd;
  const char* xsdProc;
  const char* rejeicao;
};

// Found by googletest through the namespace of Modelo. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const Modelo& m, std::ostream* os) { *os << m.nome; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class SubmissaoSincrona : public AutoridadeFicticiaCTe, public ::testing::WithParamInterface<Modelo> {};

TEST_P(SubmissaoSincrona, AutorizadoGravaOProcessadoERejeitadoNao) {
  const Modelo& m = GetParam();
  comp->Configuracoes().Geral().SetModeloDF(m.modelo);
  auto& c = comp->Conhecimentos().Add();
  cte_test::PreencherCTeRodo(c.CTe());
  // The other two models start from the same road CT-e and are then reshaped, so these calls must
  // follow PreencherCTeRodo.
  if (m.modelo == TModeloCTe::moCTeOS) cte_test::OSPassageiros(c.CTe());
  if (m.modelo == TModeloCTe::moGTVe) cte_test::GTVe(c.CTe());
  comp->Conhecimentos().Assinar();
  comp->Conhecimentos().Validar();

  // Written after signing because the protocol carries the document's own digest, which does not
  // exist before Assinar.
  Responder(m.chaveResposta,
            Envelope(m.resultado, RetSincrono(m.raiz, 100, "Autorizado o uso do CT-e",
                                              ProtCTe("4.00", c.NumID(), 100, "Autorizado o uso do CT-e",
                                                      c.CTe().signature.DigestValue))));
  TCTeRecepcao envio(*comp, comp->Conhecimentos());
  envio.SetLote("1");
  envio.Sincrono = true;
  ASSERT_TRUE(envio.Executar()) << envio.Msg();
  EXPECT_EQ(envio.Protocolo, "135260000012345");
  EXPECT_TRUE(c.Confirmado());

  // What the authority received: the signed document, schema-valid, verifying.
  auto pedidos = fake->Requests();
  // A single request shows that the synchronous path gets its protocol in the first answer, with
  // no receipt query after it.
  ASSERT_EQ(pedidos.size(), 1u);
  const std::string recebido = Recebido(pedidos[0], m.servico);
  std::string saida;
  EXPECT_TRUE(ValidarXSD(recebido, m.xsd, saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(recebido, "infCte", saida)) << saida;
  EXPECT_NE(pedidos[0].Meta.find("12345678000195"), std::string::npos) << pedidos[0].Meta;

  // What was kept: the processed document under the key's name.
  const std::string nome = c.CalcularNomeArquivoCompleto();
  EXPECT_EQ(pu::ExtractFileName(nome), c.NumID() + "-cte.xml");
  auto gravado = pu::ReadFileBytes(nome);
  ASSERT_TRUE(gravado.has_value()) << nome;
  // The saved file has a different root from the document sent, so it is judged by the
  // processed-document schema and not by m.xsd.
  EXPECT_TRUE(ValidarXSD(*gravado, m.xsdProc, saida)) << saida;

  // A rejection: its reason, and no processed file.
  fs::remove(nome);
  // The protocol from the first run is cleared, as the file was just above. Left in place, either
  // would make the checks after the rejection see the earlier authorisation.
  c.CTe().procCTe = {};
  ResponderCom(m.chaveResposta, m.rejeicao);
  // The same object is sent again, so its code and message must come from the second answer: 225
  // must replace the earlier result.
  EXPECT_FALSE(envio.Executar());
  EXPECT_EQ(envio.cStat, 225);
  EXPECT_EQ(envio.Msg(), "Rejeicao: Falha no Schema XML do CT-e");
  EXPECT_FALSE(c.Confirmado());
  EXPECT_FALSE(pu::FileExists(nome));
  EXPECT_EQ(fake->Requests().size(), 2u);
}

// The last argument turns nome into the test's suffix, for example /CTeOS, so names must be unique
// and free of spaces and punctuation. The result elements differ in case as well: the GTV-e one
// begins with a capital C.
INSTANTIATE_TEST_SUITE_P(
    Modelos, SubmissaoSincrona,
    ::testing::Values(Modelo{"CTe", TModeloCTe::moCTe, kSinc, "CTeRecepcaoSincV4", "cteRecepcaoResult", "retCTe",
                             "cte_v4.00.xsd", "procCTe_v4.00.xsd", "cte_recepcao_sinc_225.xml"},
                      Modelo{"CTeOS", TModeloCTe::moCTeOS, kOS, "CTeRecepcaoOSV4", "cteRecepcaoOSResult", "retCTeOS",
                             "cteOS_v4.00.xsd", "procCTeOS_v4.00.xsd", "cte_recepcao_os_225.xml"},
                      Modelo{"GTVe", TModeloCTe::moGTVe, kGTVe, "CTeRecepcaoGTVeV4", "CTeRecepcaoGTVeResult", "retGTVe",
                             "GTVe_v4.00.xsd", "procGTVe_v4.00.xsd", "cte_recepcao_gtve_225.xml"}),
    [](const ::testing::TestParamInfo<Modelo>& i) { return std::string(i.param.nome); });

TEST_F(AutoridadeFicticiaCTe, TamanhoEAmbienteRecusadosSemEnviar) {
  struct Caso {
    const char* nome;
    std::function<void(Conhecimento&)> preparar;
    std::string inicio;
  } casos[] = {
      {"ambiente", [](Conhecimento& c) { c.CTe().ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao; },
       "Ambiente do XML (tpAmb) é diferente do configurado no Componente (Configuracoes.WebServices.Ambiente)"},
      // Random text does not compress: its Base64 body stays above the limit.
      {"tamanho",
       [](Conhecimento& c) {
         // 420,000 random bytes become 560,000 Base64 characters. Gzip can win back about a
         // quarter of that, and the final Base64 adds it again, so the body ends near 560,000,
         // above 500 Kbytes even when counted as 512,000.
         c.SetXMLOriginal("<CTe xmlns=\"" + Ns() + "\"><Signature/>" + pu::EncodeBase64(pu::RandomBytes(420000)) +
                          "</CTe>");
       },
       "Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The component is shared by the cases, so the list is emptied for each to submit one
    // document.
    comp->Conhecimentos().Clear();
    auto& c = comp->Conhecimentos().Add();
    cte_test::PreencherCTeRodo(c.CTe());
    c.Assinar();
    // Runs after signing, so that Executar meets the altered environment or the oversized text as
    // the case left it.
    caso.preparar(c);
    TCTeRecepcao envio(*comp, comp->Conhecimentos());
    envio.SetLote("1");
    try {
      envio.Executar();
      ADD_FAILURE() << "no exception";
    } catch (const dfe::EVAZaDFeException& e) {
      // rfind from position 0 tests for a prefix. The size message ends in a figure that changes
      // with the random bytes, so only its beginning can be compared.
      EXPECT_EQ(std::string(e.what()).rfind(caso.inicio, 0), 0u) << e.what();
    }
  }
  // Checked after both cases: neither refusal let a request reach the server.
  EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(AutoridadeFicticiaCTe, LoteAbaixoDe400ConsultadoAteProcessar) {
  // Replaces the 4.00 configuration made in SetUp while keeping the same server.
  Configurar(*comp, dir.path, TVersaoCTe::ve300, fake->BaseURL());
  auto& c = comp->Conhecimentos().Add();
  cte_test::PreencherCTeRodo(c.CTe());
  // The document carries its own layout version, which has to agree with the one just configured.
  c.CTe().infCTe.versao = 3.00;
  comp->Conhecimentos().Assinar();

  ResponderCom(kLote, "cte_recepcao_lote_103.xml");
  TCTeRecepcao envio(*comp, comp->Conhecimentos());
  envio.SetLote("42");
  ASSERT_TRUE(envio.Executar()) << envio.Msg();
  // Fatal on mismatch, because the receipt is what the query below asks about.
  ASSERT_EQ(envio.Recibo(), "351000000012345");

  // First 105; the authority has processed the batch by the second query.
  ResponderCom(kRetLote, "cte_retrecepcao_105.xml");
  // Two codes are nested here: 104 says the batch was processed, and 100 inside the protocol says
  // this document was authorised.
  const std::string processado = Envelope(
      "cteRetRecepcaoResult",
      "<retConsReciCTe versao=\"3.00\" xmlns=\"" + Ns() +
          "\"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic><nRec>351000000012345</nRec><cStat>104</cStat>"
          "<xMotivo>Lote processado</xMotivo><cUF>35</cUF>" +
          ProtCTe("3.00", c.NumID(), 100, "Autorizado o uso do CT-e", c.CTe().signature.DigestValue) +
          "</retConsReciCTe>");
  TCTeRetRecepcao retorno(*comp, comp->Conhecimentos());
  std::vector<uint32_t> esperas;
  // Stands in for the pause between queries. Swapping the answer here makes the first query read
  // 105 and the second read the processed batch; without the swap the polling would keep meeting
  // 105.
  retorno.Aguardar = [&](uint32_t ms) {
    esperas.push_back(ms);
    Responder(kRetLote, processado);
  };
  retorno.SetRecibo(envio.Recibo());
  ASSERT_TRUE(retorno.Executar()) << retorno.Msg();
  // One pending answer means one pause, of 1000 ms.
  EXPECT_EQ(esperas, (std::vector<uint32_t>{1000}));
  // The result is the document's code from its protocol, not the 104 of the batch around it.
  EXPECT_EQ(retorno.cStat, 100);
  EXPECT_EQ(retorno.Protocolo, "135260000012345");
  EXPECT_TRUE(c.Confirmado());
  auto gravado = pu::ReadFileBytes(c.CalcularNomeArquivoCompleto());
  ASSERT_TRUE(gravado.has_value());
  EXPECT_NE(gravado->find("<cteProc versao=\"3.00\""), std::string::npos);

  const auto pedidos = fake->Requests();
  // One batch and two receipt queries. The batch body is searched as plain text, since below 4.00
  // the document is not packed.
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_NE(pedidos[0].Body.find("<idLote>42</idLote><CTe xmlns="), std::string::npos);
  for (size_t i = 1; i < 3; ++i)
    EXPECT_NE(pedidos[i].Body.find("<nRec>351000000012345</nRec>"), std::string::npos) << pedidos[i].Body;
  // The log file of the query takes its name from the receipt number.
  EXPECT_TRUE(pu::FileExists(dir.path + "/log/351000000012345-pro-rec.xml"));
}

}  // namespace
