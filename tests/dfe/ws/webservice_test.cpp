/*
 * Runs TDFeWebService::Executar from end to end without a network, through a small subclass and
 * the component's OnTransmit handler, which receives the finished envelope and plays the server.
 * The subclass's overrides fill the service's fields with URL, action and message; the frame wraps
 * the message in SOAP, sends it, hands the answer to TratarResposta and saves both directions
 * under a common name prefix. Handlers are set on the component before Executar runs, and they
 * capture locals by reference so that a test can see what was sent. Failures surface as
 * EVAZaDFeException, unless a log or error handler takes them over.
 */
#include "dfe/ws/webservice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/component.h"
#include "dfe/exceptions.h"
#include "dfe/ssl/facade.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

using namespace dfe;
namespace u = platform::util;
using test_support::TempDir;

namespace {

class TComponente : public ZEVIrAZa {
public:
  // Called from the derived constructor's body, so a virtual call made during initialisation
  // already reaches TComponente's own overrides. From the base constructor it would not.
  TComponente() { Inicializar(); }
  std::string GetNameSpaceURI() override { return "http://www.portalfiscal.inf.br/cte"; }
};

// A status service on the frame, as the document libraries write theirs.
class TServicoStatusTeste : public TDFeWebService {
public:
  // The element names become the wrapper tags inside the SOAP header and body. The two Arq values
  // are the middle part of the saved file names: "ped-sta" gives 20240305101112-ped-sta.xml and
  // 20240305101112-ped-sta-soap.xml.
  explicit TServicoStatusTeste(ZEVIrAZa* owner) : TDFeWebService(owner) {
    FPHeaderElement = "cteCabecMsg";
    FPBodyElement = "cteDadosMsg";
    FPArqEnv = "ped-sta";
    FPArqResp = "sta";
  }
  // Public so that a test can change it between calls. An empty action is refused before sending,
  // while "*" is accepted and transmitted as an empty one.
  std::string acao = "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT";
  std::string header = "cteCabecMsg";
  bool respostaOk = true;
  // Counts the calls of TratarResposta, which is how a test tells whether the frame went on to
  // read an answer.
  int tratadas = 0;
  // Fixed, so the tests know the exact names of the saved files.
  std::string prefixo = "20240305101112";

  void SemCabecalho() { FPHeaderElement.clear(); }

protected:
  // A loopback address that needs no listener, because OnTransmit supplies the answer. It must not
  // be empty, since the frame reports an undefined URL as an error.
  void DefinirURL() override { FPURL = "https://127.0.0.1:1/ws/CTeStatusServicoV4"; }
  void DefinirServicoEAction() override {
    FPServico = "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4";
    FPSoapAction = acao;
  }
  // Gives the bare message without an XML declaration. The envelope has its own at the top, and
  // the frame puts one in front when it saves the message by itself.
  void DefinirDadosMsg() override {
    FPDadosMsg = "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                 "<cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>";
  }
  // Only the version is given here. The frame writes the cUF element before it in the header.
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>4.00</versaoDados>"; }
  // Cuts the answer by plain text search, so the "soap:" prefix has to match kResposta exactly.
  // For that answer RetWS becomes the retConsStatServCTe element alone, which is what the -sta.xml
  // file then holds.
  bool TratarResposta() override {
    ++tratadas;
    FPRetWS = u::RetornarConteudoEntre(FPRetornoWS, "<soap:Body>", "</soap:Body>");
    return respostaOk;
  }
  std::string GerarMsgLog() override { return "Status: " + FPRetWS; }
  // The frame puts this text in front of the cause, separated by CR LF, when sending fails.
  std::string GerarMsgErro(const std::exception&) override { return "WebService Consulta Status serviço:"; }
  std::string GerarPrefixoArquivo() override { return prefixo; }
};

const std::string kResposta = "<soap:Envelope><soap:Body><retConsStatServCTe><cStat>107</cStat></retConsStatServCTe>"
                              "</soap:Body></soap:Envelope>";

}  // namespace

TEST(WebService, BuildsTheEnvelopeAndSavesRequestAndAnswer) {
  TempDir tmp;
  TComponente comp;
  comp.Configuracoes().Arquivos().SetPathSalvar(tmp.path);
  comp.Configuracoes().WebServices().Salvar = true;
  std::string enviado, acao;
  // The handler answers through its reference parameters: the response text, the HTTP status and
  // an internal error code. Here 200 and 0 stand for a successful exchange.
  comp.OnTransmit = [&](const std::string& dados, const std::string&, const std::string& soapAction,
                        const std::string&, std::string& resposta, int& http, int& interno) {
    enviado = dados;
    acao = soapAction;
    resposta = kResposta;
    http = 200;
    interno = 0;
  };
  TServicoStatusTeste ws(&comp);
  ASSERT_TRUE(ws.Executar());
  // Compared as one exact string, so attribute order and spacing count too. The namespace on
  // cteCabecMsg and cteDadosMsg is the FPServico value, while the message inside keeps the
  // namespace it was written with.
  const std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<soap12:Header><cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4\">"
      "<cUF>35</cUF><versaoDados>4.00</versaoDados></cteCabecMsg></soap12:Header>"
      "<soap12:Body><cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4\">"
      "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
      "<xServ>STATUS</xServ></consStatServCTe></cteDadosMsg></soap12:Body></soap12:Envelope>";
  EXPECT_EQ(enviado, envelope);
  EXPECT_EQ(acao, ws.acao);
  EXPECT_EQ(ws.RetornoWS(), kResposta);
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The message and the extracted answer are saved with a declaration added; the -soap file holds
  // the envelope byte for byte as it was sent.
  EXPECT_EQ(u::ReadFileBytes(tmp.path + "/20240305101112-ped-sta.xml").value(), decl + ws.DadosMsg());
  EXPECT_EQ(u::ReadFileBytes(tmp.path + "/20240305101112-ped-sta-soap.xml").value(), envelope);
  EXPECT_EQ(u::ReadFileBytes(tmp.path + "/20240305101112-sta.xml").value(), decl + ws.RetWS());
  EXPECT_TRUE(u::FileExists(tmp.path + "/20240305101112-sta-soap.xml"));

  // No header element: no SOAP header at all. "*" sends without an action.
  TServicoStatusTeste sem(&comp);
  // Uses the same component, so the handler overwrites enviado and acao with what this second call
  // sends. The local acao is what was transmitted; sem.acao is what the service asked for.
  sem.SemCabecalho();
  sem.acao = "*";
  ASSERT_TRUE(sem.Executar());
  EXPECT_EQ(enviado.find("Header"), std::string::npos);
  EXPECT_EQ(acao, "");
}

TEST(WebService, NoFilesWithoutAMessageName) {
  TempDir tmp;
  TComponente comp;
  comp.Configuracoes().Arquivos().SetPathSalvar(tmp.path);
  comp.Configuracoes().WebServices().Salvar = true;
  comp.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                       std::string& r, int&, int&) { r = kResposta; };
  class SemArquivos : public TServicoStatusTeste {
  public:
    using TServicoStatusTeste::TServicoStatusTeste;
    // The file names are protected in the frame, so a derived class has to clear them. With both
    // empty neither direction is written, although Salvar is on.
    void Limpar() { FPArqEnv.clear(); FPArqResp.clear(); }
  } ws(&comp);
  ws.Limpar();
  ASSERT_TRUE(ws.Executar());
  // Also fails if the call leaves an empty subfolder behind, not only a file.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}

TEST(WebService, ReportsMissingActionAndFailures) {
  TempDir tmp;  // what the call saves stays in the test's folder
  TComponente comp;
  comp.Configuracoes().Arquivos().SetPathSalvar(tmp.path);
  // Leaves the HTTP status and the answer untouched; the non-zero internal code alone is enough to
  // make the call fail.
  comp.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                       std::string&, int&, int& interno) { interno = 12002; };
  TServicoStatusTeste ws(&comp);
  ws.acao = "";
  try {
    ws.Executar();
    FAIL();
  } catch (const EVAZaDFeException& e) {
    // This message comes without the GerarMsgErro text, unlike the failed send below, because the
    // call stops before it transmits.
    EXPECT_STREQ(e.what(), "SoapAction não definido para: TServicoStatusTeste");
  }
  ws.acao = "x";
  try {
    ws.Executar();
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "WebService Consulta Status serviço:\r\nErro ao Transmitir");
  }
  EXPECT_EQ(ws.tratadas, 0);  // nothing to read after a failed send
}

TEST(WebService, TheErrorHandlerDecidesOnRetries) {
  TempDir tmp;  // what the call saves stays in the test's folder
  TComponente comp;
  comp.Configuracoes().Arquivos().SetPathSalvar(tmp.path);
  int tentativas = 0;
  comp.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                        std::string& r, int& http, int& interno) {
    ++tentativas;
    // Attempts 1 and 2 fail and the third answers. The third leaves http and interno alone, so it
    // succeeds only if the 500 and 1 of the attempt before do not carry over.
    if (tentativas < 3) {
      http = 500;
      interno = 1;
    } else {
      r = kResposta;
    }
  };
  int erros = 0;
  // Runs once for each failed attempt, and setting retentar asks for another send. Two failures
  // followed by a success therefore give three attempts and two errors.
  comp.OnTransmitError = [&](int http, int interno, const std::string&, const std::string& dados, const std::string&,
                             bool& retentar, bool&) {
    EXPECT_EQ(http, 500);
    EXPECT_EQ(interno, 1);
    EXPECT_FALSE(dados.empty());
    ++erros;
    retentar = true;
  };
  TServicoStatusTeste ws(&comp);
  ASSERT_TRUE(ws.Executar());
  EXPECT_EQ(tentativas, 3);
  EXPECT_EQ(erros, 2);

  // A handler that only marks the failure handled ends the call with an empty answer.
  tentativas = -100;
  // The counter restarts at -100, so the next send counts -99, is still below 3 and fails. This
  // handler leaves retentar alone, so there is no second attempt.
  comp.OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&, bool&,
                            bool& tratado) { tratado = true; };
  TServicoStatusTeste tratado(&comp);
  ASSERT_TRUE(tratado.Executar());
  EXPECT_EQ(tratado.RetornoWS(), "");
  // TratarResposta still runs for a failure marked as handled, so an implementation has to cope
  // with an empty answer.
  EXPECT_EQ(tratado.tratadas, 1);
}

TEST(WebService, RefusesAnExpiredCertificateBeforeSending) {
  TempDir tmp;  // what the call saves stays in the test's folder
  TComponente comp;
  comp.Configuracoes().Arquivos().SetPathSalvar(tmp.path);
  comp.Configuracoes().Geral().SetSSLLib(TSSLLib::libWinCrypt);
  comp.Configuracoes().Certificados().SetArquivoPFX(dunel::test::PkiFile("vencido.pfx"));
  comp.Configuracoes().Certificados().SetSenha(dunel::test::kPkiPassword);
  // Separates a refusal before sending from a failure during it: the handler would set this as
  // soon as the frame tried to transmit.
  bool chamado = false;
  comp.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                        std::string& r, int&, int&) {
    chamado = true;
    r = kResposta;
  };
  TServicoStatusTeste ws(&comp);
  try {
    ws.Executar();
    FAIL();
  } catch (const EVAZaDFeException& e) {
    // The expiry is shown in local time, as the certificate store gives it.
    EXPECT_EQ(std::string(e.what()), "WebService Consulta Status serviço:\r\nData de Validade do Certificado já expirou: " +
                                         u::FormatDateTime("dd/mm/yyyy", comp.SSL().CertDataVenc()));
  }
  EXPECT_FALSE(chamado);
  // Same service object and same expired certificate. Only the validity check is switched off, and
  // the message now goes out.
  comp.Configuracoes().Certificados().VerificarValidade = false;
  EXPECT_TRUE(ws.Executar());
  EXPECT_TRUE(chamado);
}

TEST(WebService, NotImplementedStepsNameTheClass) {
  TComponente comp;
  // Overrides nothing, so the frame's default steps run and report themselves. The expected texts
  // hold the bare class name, without the enclosing function.
  class TVazio : public TDFeWebService {
  public:
    using TDFeWebService::TDFeWebService;
  } ws(&comp);
  try {
    ws.Executar();
    FAIL();
  } catch (const EVAZaDFeException& e) {
    EXPECT_STREQ(e.what(), "DefinirURL não implementado para: TVazio");
  }
  std::vector<std::string> log;
  // Setting t marks the entry as handled. Errors that raised an exception above now go to the log,
  // and Executar returns false instead.
  comp.OnGerarLog = [&](const std::string& l, bool& t) {
    log.push_back(l);
    t = true;
  };
  EXPECT_FALSE(ws.Executar());
  // Stops the test before the indexing below could run past the end. Entries after the third are
  // not pinned to a text.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "Inicio TVazio");
  EXPECT_EQ(log[1], "ERRO: DefinirURL não implementado para: TVazio");
  // Once the first error is handled the steps carry on, so the URL that DefinirURL never set is
  // reported as a second error.
  EXPECT_EQ(log[2], "ERRO: URL não definida para: TVazio");
}
