// The status service on the call frame, end to end against the fake authority
// over TLS with the company certificate: the envelope on the wire, the request
// and answer files, the expiry refusal, the host's handlers and the failure
// reports as the user reads them.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "dfe/component.h"
#include "dfe/ws/webservice.h"
#include "platform/util/text/text.h"
#include "dfe/support/ssl_test_support.h"
#include "dfe/support/transport_fixture.h"

namespace dfe_transport_test {
namespace {

namespace fs = std::filesystem;

class TComponente : public dfe::ZEVIrAZa {
public:
  TComponente() { Inicializar(); }
  std::string GetNameSpaceURI() override { return "http://www.portalfiscal.inf.br/cte"; }
};

constexpr const char* kMensagem =
    "<consStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
    "<cUF>43</cUF><xServ>STATUS</xServ></consStatServCTe>";
constexpr const char* kErroStatus = "WebService Consulta Status serviço:";

class TServicoStatus : public dfe::TDFeWebService {
public:
  TServicoStatus(dfe::ZEVIrAZa* owner, std::string url) : TDFeWebService(owner), url_(std::move(url)) {
    FPHeaderElement = "cteCabecMsg";
    FPBodyElement = "cteDadosMsg";
    FPArqEnv = "ped-sta";
    FPArqResp = "sta";
  }
  void SetAuthorization(const std::string& v) { FPAuthorizationHeader = v; }
  std::string cStat;

protected:
  void DefinirURL() override { FPURL = url_; }
  void DefinirServicoEAction() override {
    FPServico = kStatusServico;
    FPSoapAction = kStatusAction;
  }
  void DefinirDadosMsg() override { FPDadosMsg = kMensagem; }
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>4.00</versaoDados>"; }
  bool TratarResposta() override {
    FPRetWS = platform::util::RetornarConteudoEntre(FPRetornoWS, "<cteStatusServicoCTResult", "</cteStatusServicoCTResult>");
    cStat = platform::util::RetornarConteudoEntre(FPRetWS, "<cStat>", "</cStat>");
    return cStat == "107";
  }
  std::string GerarMsgLog() override { return "cStat: " + cStat; }
  std::string GerarMsgErro(const std::exception&) override { return kErroStatus; }

private:
  std::string url_;
};

std::string EnvelopeEsperado() {
  const std::string ns = std::string(" xmlns=\"") + kStatusServico + "\"";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
         "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap12:Header><cteCabecMsg" + ns + "><cUF>43</cUF><versaoDados>4.00</versaoDados></cteCabecMsg>"
         "</soap12:Header><soap12:Body><cteDadosMsg" + ns + ">" + kMensagem +
         "</cteDadosMsg></soap12:Body></soap12:Envelope>";
}

class WebServiceE2ETest : public TransportTest {
protected:
  // Certificate dates are local time.
  dfe_test::TFusoHorario fuso;

  // The component as the issuer configures it, on one road.
  void Configurar(TComponente& c, const TRoad& road, const std::string& pfx = "empresa.pfx") {
    auto& conf = c.Configuracoes();
    conf.Geral().SetSSLCryptLib(road.Crypt);
    conf.Geral().SetSSLHttpLib(road.Http);
    conf.Geral().SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
    conf.Certificados().SetArquivoPFX(dunel::test::PkiFile(pfx));
    conf.Certificados().SetSenha(dunel::test::kPkiPassword);
    conf.WebServices().SetUF("RS");
    conf.WebServices().SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
    conf.WebServices().Salvar = true;
    conf.Geral().Salvar = true;
    conf.Arquivos().SetPathSalvar(work_ + "/salvar");
    c.SSL().CABundle = ServerPki().CA;
  }

  std::vector<std::string> ArquivosSalvos() const {
    std::vector<std::string> nomes;
    if (!fs::exists(work_ + "/salvar")) return nomes;
    for (const auto& e : fs::directory_iterator(work_ + "/salvar")) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }

  static std::string Falha(TServicoStatus& s) {
    try {
      s.Executar();
    } catch (const dfe::EVAZaDFeException& e) {
      return e.what();
    }
    ADD_FAILURE() << "no failure";
    return "";
  }
};

// ---- the round trip on each road ------------------------------------------------------------

class RoundTripE2ETest : public WebServiceE2ETest, public ::testing::WithParamInterface<const TRoad*> {};

TEST_P(RoundTripE2ETest, StatusServiceEndToEnd) {
  auto fake = StartAuthority();
  TComponente comp;
  Configurar(comp, *GetParam());
  TServicoStatus servico(&comp, fake->BaseURL() + kStatusPath);
  servico.SetAuthorization("Bearer token-de-acesso-secreto");

  ASSERT_TRUE(servico.Executar());

  EXPECT_EQ(servico.cStat, "107");
  EXPECT_EQ(servico.RetornoWS(), CannedStatusAnswer());
  EXPECT_EQ(servico.EnvelopeSoap(), EnvelopeEsperado());
  auto seen = fake->Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Body, EnvelopeEsperado());
  EXPECT_EQ(seen[0].HeaderValues("Content-Type"), std::vector<std::string>{"application/soap+xml; charset=utf-8"});
  EXPECT_EQ(seen[0].HeaderValues("SOAPAction"), std::vector<std::string>{std::string("\"") + kStatusAction + "\""});
  EXPECT_NE(seen[0].Meta.find("EMPRESA TESTE LTDA:12345678000195"), std::string::npos) << seen[0].Meta;

  // One prefix for the request pair, one taken anew for the answer pair.
  const auto nomes = ArquivosSalvos();
  ASSERT_EQ(nomes.size(), 4u);
  const std::regex ped(R"(\d{14}-ped-sta(-soap)?\.xml)"), sta(R"(\d{14}-sta(-soap)?\.xml)");
  int pedidos = 0, respostas = 0;
  for (const auto& n : nomes) {
    pedidos += std::regex_match(n, ped);
    respostas += std::regex_match(n, sta);
    const std::string conteudo = test_support::ReadFile(work_ + "/salvar/" + n);
    EXPECT_EQ(conteudo.find("token-de-acesso-secreto"), std::string::npos) << n;
    EXPECT_EQ(conteudo.find(dunel::test::kPkiPassword), std::string::npos) << n;
  }
  EXPECT_EQ(pedidos, 2);
  EXPECT_EQ(respostas, 2);
  auto conteudoDe = [&](const std::string& sufixo) {
    for (const auto& n : nomes)
      if (std::regex_match(n, std::regex(R"(\d{14})" + sufixo))) return test_support::ReadFile(work_ + "/salvar/" + n);
    return std::string();
  };
  EXPECT_NE(conteudoDe("-ped-sta\\.xml").find(kMensagem), std::string::npos);
  EXPECT_NE(conteudoDe("-ped-sta-soap\\.xml").find("<soap12:Header><cteCabecMsg"), std::string::npos);
  EXPECT_NE(conteudoDe("-sta\\.xml").find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_NE(conteudoDe("-sta-soap\\.xml").find("<soap:Envelope"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoundTripE2ETest, ::testing::Values(&kWinHttp, &kWinINet, &kOpenSSL, &kIndy),
                         [](const auto& i) { return std::string(i.param->Name); });

// ---- refusals and the host's handlers -----------------------------------------------------

TEST_F(WebServiceE2ETest, ExpiredCertificateIsRefusedBeforeAnythingIsSent) {
  auto fake = StartAuthority();
  TComponente comp;
  Configurar(comp, kWinHttp, "vencido.pfx");
  bool erroChamado = false;
  comp.OnTransmitError = [&](int, int, const std::string&, const std::string&, const std::string&, bool&, bool&) {
    erroChamado = true;
  };
  TServicoStatus servico(&comp, fake->BaseURL() + kStatusPath);

  // Valid until 2021-01-01 00:00 UTC: the evening before in the issuer's zone.
  EXPECT_EQ(Falha(servico), std::string(kErroStatus) + "\r\nData de Validade do Certificado já expirou: 31/12/2020");
  EXPECT_FALSE(erroChamado);
  EXPECT_TRUE(fake->Requests().empty());
  // The request files are written before the send; no answer files.
  const auto nomes = ArquivosSalvos();
  EXPECT_EQ(nomes.size(), 2u);
}

TEST_F(WebServiceE2ETest, TransmitHandlerReplacesTheHttpsSend) {
  auto fake = StartAuthority();
  TComponente comp;
  Configurar(comp, kWinHttp);
  std::string dados, url, acao;
  comp.OnTransmit = [&](const std::string& d, const std::string& u, const std::string& a, const std::string&,
                        std::string& resposta, int& http, int&) {
    dados = d;
    url = u;
    acao = a;
    resposta = CannedStatusAnswer();
    http = 200;
  };
  TServicoStatus servico(&comp, fake->BaseURL() + kStatusPath);

  EXPECT_TRUE(servico.Executar());
  EXPECT_EQ(dados, EnvelopeEsperado());
  EXPECT_EQ(url, fake->BaseURL() + kStatusPath);
  EXPECT_EQ(acao, kStatusAction);
  EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(WebServiceE2ETest, ErrorHandlerRetriesThenLetsTheFailurePass) {
  auto fake = StartFaulty({"*:status:500"});
  TComponente comp;
  Configurar(comp, kWinHttp);
  std::vector<std::pair<int, int>> codigos;
  comp.OnTransmitError = [&](int http, int interno, const std::string& u, const std::string& dados,
                             const std::string& acao, bool& retentar, bool&) {
    codigos.emplace_back(http, interno);
    EXPECT_EQ(u, fake->BaseURL() + kStatusPath);
    EXPECT_EQ(dados, EnvelopeEsperado());
    EXPECT_EQ(acao, kStatusAction);
    retentar = codigos.size() < 3;
  };
  TServicoStatus servico(&comp, fake->BaseURL() + kStatusPath);

  const std::string msg = Falha(servico);

  EXPECT_EQ(codigos, (std::vector<std::pair<int, int>>{{500, 0}, {500, 0}, {500, 0}}));
  EXPECT_EQ(fake->Requests().size(), 3u);
  EXPECT_TRUE(platform::util::StartsStr(
      std::string(kErroStatus) + "\r\n" + FalhaEnvio(0, 500, fake->BaseURL() + kStatusPath, ""), msg))
      << msg;
}

TEST_F(WebServiceE2ETest, ErrorHandlerThatHandlesEndsTheCallWithAnEmptyAnswer) {
  auto fake = StartFaulty({"*:status:500"});
  TComponente comp;
  Configurar(comp, kWinHttp);
  comp.OnTransmitError = [&](int, int, const std::string&, const std::string&, const std::string&, bool&,
                             bool& tratado) { tratado = true; };
  TServicoStatus servico(&comp, fake->BaseURL() + kStatusPath);

  EXPECT_FALSE(servico.Executar());
  EXPECT_EQ(servico.RetornoWS(), "");
  EXPECT_EQ(fake->Requests().size(), 1u);
}

// ---- what the user reads when the main road fails ---------------------------------------

enum class TFalhaE2E { TimeOut, Status500, ServidorDesconhecido, SemCAdeTeste };

std::string FalhaNome(const ::testing::TestParamInfo<TFalhaE2E>& i) {
  static const char* n[] = {"TimeOut", "Status500", "ServidorDesconhecido", "SemCAdeTeste"};
  return n[static_cast<int>(i.param)];
}

class FailureE2ETest : public WebServiceE2ETest, public ::testing::WithParamInterface<TFalhaE2E> {};

TEST_P(FailureE2ETest, ReportWordForWord) {
  TAuthorityConfig c;
  if (GetParam() == TFalhaE2E::TimeOut) c.Faults = {"*:delay:4"};
  if (GetParam() == TFalhaE2E::Status500) c.Faults = {"*:status:500"};
  if (GetParam() == TFalhaE2E::ServidorDesconhecido) c.ServerCert = ServerPki().RogueServerCert;
  auto fake = StartAuthority(c);
  TComponente comp;
  Configurar(comp, kWinHttp);
  if (GetParam() == TFalhaE2E::TimeOut) comp.Configuracoes().WebServices().SetTimeOut(1000);
  if (GetParam() == TFalhaE2E::SemCAdeTeste) comp.SSL().CABundle.clear();
  std::vector<std::string> log;
  comp.OnGerarLog = [&](const std::string& l, bool&) { log.push_back(l); };
  const std::string url = fake->BaseURL() + kStatusPath;
  TServicoStatus servico(&comp, url);

  const std::string msg = Falha(servico);

  std::string esperado;
  switch (GetParam()) {
    case TFalhaE2E::TimeOut: esperado = FalhaEnvio(12002, 0, url, "Erro: 12002 - The operation timed out"); break;
    case TFalhaE2E::Status500:
      esperado = FalhaEnvio(0, 500, url, "",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                            "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                            "<soap:Reason><soap:Text xml:lang=\"en\">fake authority status 500</soap:Text>"
                            "</soap:Reason></soap:Fault></soap:Body></soap:Envelope>");
      break;
    default:
      esperado = FalhaEnvio(12045, 0, url, "Erro: 12045 - The certificate authority is invalid or incorrect");
  }
  EXPECT_EQ(msg, std::string(kErroStatus) + "\r\n" + esperado);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "ERRO: " + msg);
  // No answer files after a failed send.
  EXPECT_EQ(ArquivosSalvos().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(MainRoad, FailureE2ETest,
                         ::testing::Values(TFalhaE2E::TimeOut, TFalhaE2E::Status500, TFalhaE2E::ServidorDesconhecido,
                                           TFalhaE2E::SemCAdeTeste),
                         FalhaNome);

}  // namespace
}  // namespace dfe_transport_test
