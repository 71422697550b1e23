// The facade's HTTP providers against the fake authority: what each road sends
// and reports, the failure texts built from the transport's error numbers,
// redirections, aborted threaded sends, and the engine's header block and trace.
#include <chrono>
#include <cstdlib>

#include "dfe/ssl/providers/http_openssl.h"
#include "dfe/ssl/providers/http_winhttp.h"
#include "dfe/ssl/providers/http_wininet.h"
#include "dfe/support/transport_fixture.h"

#include <openssl/crypto.h>

namespace dfe_transport_test {
namespace {

using dfe::TDFeSSL;

// Sends with the status check on and returns the failure text. Only EVAZaDFeException counts as
// the expected failure; another exception escapes and fails the test. ADD_FAILURE is used because
// the fatal macros need a void function, so after a send that succeeds the caller goes on with an
// empty text.
std::string EnviarEsperandoFalha(TDFeSSL& ssl, const std::string& url, const std::string& auth = "") {
  try {
    ssl.Enviar(EnvelopeStatus(), url, kStatusAction, "", auth, true);
  } catch (const dfe::EVAZaDFeException& e) {
    return e.what();
  }
  ADD_FAILURE() << "no failure";
  return "";
}

// ---- one round trip per road ------------------------------------------------------------

struct TRoundTrip {
  const TRoad* Road;
  // An empty text means that no User-Agent header may be sent at all, not that an empty one is.
  const char* UserAgent;
  bool HostWithPort;
};

// TransportTest is a test fixture already, so only WithParamInterface is added; TestWithParam
// would bring in a second ::testing::Test base.
class RoundTripTest : public TransportTest, public ::testing::WithParamInterface<TRoundTrip> {};

TEST_P(RoundTripTest, PostsTheEnvelopeWithTheCompanyCertificateAndReturnsTheAnswer) {
  const TRoundTrip& p = GetParam();
  auto fake = StartAuthority();
  TDFeSSL ssl;
  Configurar(ssl, *p.Road);
  const std::string url = fake->BaseURL() + kStatusPath;

  const std::string answer = ssl.Enviar(Envelope(), url, kStatusAction, "", "Basic ZnVsYW5vOnNlZ3JlZG8=", true);

  EXPECT_EQ(answer, CannedStatusAnswer());
  EXPECT_EQ(ssl.HTTPResultCode(), 200);
  EXPECT_EQ(ssl.InternalErrorCode(), 0);
  // On the Indy road the response headers are not checked.
  if (p.Road->Http != dfe::TSSLHttpLib::httpIndy) {
    EXPECT_EQ(ssl.SSLHttpClass().HeaderResp.GetHeaderValue("Content-Type"), "application/soap+xml; charset=utf-8");
  }
  auto seen = fake->Requests();
  // Fatal, because seen[0] is read next; it also shows that the envelope was posted once, with no
  // silent repeat.
  ASSERT_EQ(seen.size(), 1u);
  const auto& r = seen[0];
  EXPECT_EQ(r.RequestLine, std::string("POST ") + kStatusPath + " HTTP/1.1");
  EXPECT_EQ(r.Body, Envelope());
  // The facade's content type already names the charset: it goes out once.
  EXPECT_EQ(r.HeaderValues("Content-Type"), std::vector<std::string>{"application/soap+xml; charset=utf-8"});
  EXPECT_EQ(r.HeaderValues("SOAPAction"), std::vector<std::string>{std::string("\"") + kStatusAction + "\""});
  // The recorded request holds a mask in place of the credential, so this proves that exactly one
  // Authorization header arrived, not what it contained.
  EXPECT_EQ(r.HeaderValues("Authorization"), std::vector<std::string>{"***"});
  EXPECT_EQ(r.HeaderValues("User-Agent"), (p.UserAgent[0] ? std::vector<std::string>{p.UserAgent}
                                                         : std::vector<std::string>{}));
  EXPECT_EQ(r.HeaderValues("Host"),
            std::vector<std::string>{p.HostWithPort ? "127.0.0.1:" + std::to_string(fake->Port()) : "127.0.0.1"});
  // Meta describes the connection: finding the company's name and CNPJ there shows that the client
  // certificate was presented in the handshake.
  EXPECT_NE(r.Meta.find("EMPRESA TESTE LTDA:12345678000195"), std::string::npos) << r.Meta;
}

INSTANTIATE_TEST_SUITE_P(Roads, RoundTripTest,
                         ::testing::Values(TRoundTrip{&kWinHttp, "WinHTTP VAZa/1.0", true},
                                           TRoundTrip{&kWinINet, "WinINet VAZa/1.0", true},
                                           TRoundTrip{&kOpenSSL, "Synapse OpenSSL VAZa/1.0", false},
                                           TRoundTrip{&kIndy, "", true}),
                         [](const auto& i) { return std::string(i.param.Road->Name); });

// ---- failures, word for word ---------------------------------------------------------------

enum class TFalha { TimeOut, Status500, ServidorDesconhecido, SemCABundle, ClienteRecusado };

struct TFailureCase {
  const TRoad* Road;
  TFalha Falha;
  // Transport error and HTTP status expected together. A time-out gives 12002 and 0, since no
  // status line came; a status 500 gives 0 and 500, since the transport itself worked.
  int Interno, Http;
  const char* Desc;
};

std::string FailureName(const ::testing::TestParamInfo<TFailureCase>& i) {
  // Indexed by the enumerator's value, so the order must follow TFalha: Status500 is 1 and picks
  // n[1]. A new enumerator needs its name added at the same position.
  static const char* n[] = {"TimeOut", "Status500", "ServidorDesconhecido", "SemCABundle", "ClienteRecusado"};
  return std::string(i.param.Road->Name) + n[static_cast<int>(i.param.Falha)];
}

class FailureTest : public TransportTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(FailureTest, ReportsCodesDescriptionAndBody) {
  const TFailureCase& p = GetParam();
  TAuthorityConfig c;
  // The delay is far longer than the 1000 ms time-out set below, so a send that ignores its
  // time-out would be seen in the waiting time.
  if (p.Falha == TFalha::TimeOut) c.Faults = {"*:delay:8"};
  if (p.Falha == TFalha::Status500) c.Faults = {"*:status:500"};
  // The server shows a certificate from an authority that the client's bundle does not hold.
  if (p.Falha == TFalha::ServidorDesconhecido) c.ServerCert = ServerPki().RogueServerCert;
  // The reverse case: the server accepts only client certificates of another authority, so the
  // company's own is turned down.
  if (p.Falha == TFalha::ClienteRecusado) c.ClientCA = ServerPki().RogueCA;
  auto fake = StartAuthority(c);
  TDFeSSL ssl;
  Configurar(ssl, *p.Road);
  // These two settings come after Configurar so that its values cannot replace them.
  if (p.Falha == TFalha::TimeOut) ssl.TimeOut = 1000;
  if (p.Falha == TFalha::SemCABundle) ssl.CABundle.clear();
  const std::string url = fake->BaseURL() + kStatusPath;

  const auto t0 = std::chrono::steady_clock::now();
  const std::string msg = EnviarEsperandoFalha(ssl, url);
  const auto waited = std::chrono::steady_clock::now() - t0;

  // Stays empty unless the server answered with a body; FalhaEnvio then puts the body into the
  // expected message, so the fault envelope has to match to the letter.
  std::string corpo;
  if (p.Falha == TFalha::Status500) {
    ASSERT_EQ(fake->Requests().size(), 1u);
    corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
            "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
            "<soap:Reason><soap:Text xml:lang=\"en\">fake authority status 500</soap:Text></soap:Reason>"
            "</soap:Fault></soap:Body></soap:Envelope>";
  }
  EXPECT_EQ(msg, FalhaEnvio(p.Interno, p.Http, url, p.Desc, corpo));
  EXPECT_EQ(ssl.InternalErrorCode(), p.Interno);
  EXPECT_EQ(ssl.HTTPResultCode(), p.Http);
  if (p.Falha == TFalha::TimeOut) {
    // The limit lies between the 1 s time-out and the server's delayed answer, leaving slack for a
    // slow machine while still proving that the client gave up by itself.
    EXPECT_LT(waited, std::chrono::milliseconds(6000));
  }
  // Trust in the server is settled in the TLS handshake, so the envelope must never have been
  // sent. The refused client certificate is left out of this check.
  if (p.Falha == TFalha::ServidorDesconhecido || p.Falha == TFalha::SemCABundle) {
    EXPECT_TRUE(fake->Requests().empty());
  }
}

// The WinHTTP and WinINet roads expect the number in front of the text. The OpenSSL cases below
// expect the bare sentence for the same code, and the Indy ones no description.
constexpr const char* kTimeOutWin = "Erro: 12002 - The operation timed out";
constexpr const char* kCAWin = "Erro: 12045 - The certificate authority is invalid or incorrect";
constexpr const char* kCanalWin = "Erro: 12157 - An error occurred in the secure channel support";

INSTANTIATE_TEST_SUITE_P(
    Roads, FailureTest,
    ::testing::Values(
        TFailureCase{&kWinHttp, TFalha::TimeOut, 12002, 0, kTimeOutWin},
        TFailureCase{&kWinHttp, TFalha::Status500, 0, 500, ""},
        TFailureCase{&kWinHttp, TFalha::ServidorDesconhecido, 12045, 0, kCAWin},
        TFailureCase{&kWinHttp, TFalha::SemCABundle, 12045, 0, kCAWin},
        TFailureCase{&kWinHttp, TFalha::ClienteRecusado, 12157, 0, kCanalWin},
        TFailureCase{&kWinINet, TFalha::TimeOut, 12002, 0, kTimeOutWin},
        TFailureCase{&kWinINet, TFalha::Status500, 0, 500, ""},
        TFailureCase{&kWinINet, TFalha::ServidorDesconhecido, 12045, 0, kCAWin},
        TFailureCase{&kOpenSSL, TFalha::TimeOut, 12002, 0, "The operation timed out"},
        TFailureCase{&kOpenSSL, TFalha::Status500, 0, 500, ""},
        TFailureCase{&kOpenSSL, TFalha::SemCABundle, 12045, 0, "The certificate authority is invalid or incorrect"},
        // The component's own status, not 200 for any answer with a body.
        TFailureCase{&kIndy, TFalha::Status500, 0, 500, ""},
        TFailureCase{&kIndy, TFalha::TimeOut, 12002, 0, ""},
        TFailureCase{&kIndy, TFalha::ServidorDesconhecido, 12045, 0, ""}),
    FailureName);

// With the last argument of Enviar false, an error status raises nothing: the body comes back as
// the answer and the 500 is found only in HTTPResultCode, so the caller has to look there.
TEST_F(TransportTest, StatusNotCheckedReturnsTheErrorBody) {
  auto fake = StartFaulty({"*:status:500"});
  for (const TRoad* road : {&kWinHttp, &kOpenSSL, &kIndy}) {
    TDFeSSL ssl;
    Configurar(ssl, *road);
    const std::string answer = ssl.Enviar(Envelope(), fake->BaseURL() + kStatusPath, kStatusAction, "", "", false);
    EXPECT_NE(answer.find("fake authority status 500"), std::string::npos) << road->Name;
    EXPECT_EQ(ssl.HTTPResultCode(), 500) << road->Name;
  }
}

// The status line arrives before the connection breaks, which is why the expected failure joins
// HTTP status 200 to transport error 12030. Half of the answer, rounded down, is kept in the
// message: of 101 bytes, 50.
TEST_F(TransportTest, BodyCutShortFailsOnTheReadKeepingWhatArrived) {
  auto fake = StartFaulty({"*:broken"});
  TDFeSSL ssl;
  Configurar(ssl, kWinHttp);
  const std::string url = fake->BaseURL() + kStatusPath;
  const std::string msg = EnviarEsperandoFalha(ssl, url);
  const std::string canned = CannedStatusAnswer();
  EXPECT_EQ(msg, FalhaEnvio(12030, 200, url, "Erro: 12030 - The connection with the server was terminated abnormally",
                            canned.substr(0, canned.size() / 2)));
}

// ---- redirections ----------------------------------------------------------------------------

struct TRedirectCase {
  const TRoad* Road;
  bool Absoluta;  // to a second server; otherwise a bare file name beside the old address
};

class RedirectTest : public TransportTest, public ::testing::WithParamInterface<TRedirectCase> {};

// The fault answers the message (the body) with a 302; the bodiless request
// that follows is answered by its SOAP action.
TEST_P(RedirectTest, EngineFollowsToTheNewAddressOthersReportTheStatus) {
  const TRedirectCase& p = GetParam();
  // Drops the last four characters of the canned file's name and appends the new extension, so a
  // name such as abc.xml would become abc.asmx.
  const std::string arquivo = std::string(kCannedFile).substr(0, std::string(kCannedFile).size() - 4) + ".asmx";
  std::unique_ptr<TFakeAuthority> destino;
  // The relative case: Location is the bare file name, and the client must resolve it against the
  // folder of the address first asked, giving the path in caminhoNovo.
  std::string location = arquivo, caminhoNovo = std::string("/ws/CTeStatusServicoV4/") + arquivo;
  if (p.Absoluta) {
    TAuthorityConfig outro;
    // The second authority gets a folder of its own, so the requests recorded by the two servers
    // stay apart.
    outro.WorkFolder = test_support::MakeTempFolder("destino", work_);
    destino = StartAuthority(outro);
    caminhoNovo = "/outro/" + arquivo;
    location = destino->BaseURL() + caminhoNovo;
  }
  // The fault is tied to a text found in the envelope and not to "*": the GET that follows has no
  // body, escapes the fault and gets a normal answer. With "*" it would be redirected again.
  auto fake = StartFaulty({"consStatServCTe:redirect:" + location});
  TDFeSSL ssl;
  Configurar(ssl, *p.Road);
  const std::string url = fake->BaseURL() + kStatusPath;
  const bool segue = p.Road->Http == dfe::TSSLHttpLib::httpWinHttp || p.Road->Http == dfe::TSSLHttpLib::httpWinINet;

  // One of the two stays empty: answer on the roads that report the 302, msg on those that follow
  // it. The send is caught here because both outcomes are valid, depending on the road.
  std::string answer, msg;
  try {
    answer = ssl.Enviar(Envelope(), url, kStatusAction, "", "Basic ZnVsYW5vOnNlZ3JlZG8=", true);
  } catch (const dfe::EVAZaDFeException& e) {
    msg = e.what();
  }

  auto primeiro = fake->Requests();
  auto seguinte = destino ? destino->Requests() : std::vector<test_support::TRecordedRequest>{};
  // With no second server both requests were recorded by the first. The first entry stays in
  // primeiro and the rest moves to seguinte, so two requests become one and one, and the checks
  // below serve both cases.
  if (!destino && !primeiro.empty()) {
    seguinte.assign(primeiro.begin() + 1, primeiro.end());
    primeiro.resize(1);
  }
  ASSERT_EQ(primeiro.size(), 1u);
  EXPECT_EQ(primeiro[0].RequestLine, std::string("POST ") + kStatusPath + " HTTP/1.1");
  if (segue) {
    EXPECT_EQ(msg, "");
    EXPECT_EQ(answer, CannedStatusAnswer());
    EXPECT_EQ(ssl.HTTPResultCode(), 200);
    ASSERT_EQ(seguinte.size(), 1u);
    // A 302 turns the POST into a GET without the body and headers of the first request.
    EXPECT_EQ(seguinte[0].RequestLine, "GET " + caminhoNovo + " HTTP/1.1");
    EXPECT_EQ(seguinte[0].Body, "");
    // Credentials meant for the first address must not travel to the one named by the redirection.
    EXPECT_TRUE(seguinte[0].HeaderValues("Authorization").empty());
    // The WinINet road passes here too, so its provider must also be a TDFeHttpWinHttp; a
    // reference cast to an unrelated type would throw std::bad_cast.
    EXPECT_EQ(dynamic_cast<dfe::TDFeHttpWinHttp&>(ssl.SSLHttpClass()).WinHTTPReqResp().Redirections(), 1);
  } else {
    // Not followed on these roads: the redirection is a failure with its status.
    EXPECT_EQ(msg, FalhaEnvio(0, 302, url, ""));
    EXPECT_TRUE(seguinte.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, RedirectTest,
                         ::testing::Values(TRedirectCase{&kWinHttp, false}, TRedirectCase{&kWinHttp, true},
                                           TRedirectCase{&kWinINet, true}, TRedirectCase{&kOpenSSL, false},
                                           TRedirectCase{&kIndy, false}),
                         [](const auto& i) {
                           return std::string(i.param.Road->Name) + (i.param.Absoluta ? "Absoluta" : "Relativa");
                         });

TEST_F(TransportTest, TheEleventhRedirectionIsTheResult) {
  // Every request, the followed ones too, is sent back to the same address.
  const std::string proprio = std::string(kStatusPath).substr(std::string(kStatusPath).rfind('/') + 1);
  auto fake = StartFaulty({"*:redirect:" + proprio});
  TDFeSSL ssl;
  Configurar(ssl, kWinHttp);
  const std::string url = fake->BaseURL() + kStatusPath;
  EXPECT_EQ(EnviarEsperandoFalha(ssl, url), FalhaEnvio(0, 302, url, ""));
  // The first request plus ten followed ones make eleven. The eleventh 302 is not followed but
  // reported as the failure, so the counter stops at 10 and a loop between addresses cannot run
  // forever.
  EXPECT_EQ(fake->Requests().size(), 11u);
  EXPECT_EQ(dynamic_cast<dfe::TDFeHttpWinHttp&>(ssl.SSLHttpClass()).WinHTTPReqResp().Redirections(), 10);
}

// ---- threaded send ---------------------------------------------------------------------------

class ThreadedSendTest : public TransportTest, public ::testing::WithParamInterface<const TRoad*> {};

TEST_P(ThreadedSendTest, TimeOutAbortsTheWorkerAndReportsTheTimeOut) {
  auto fake = StartFaulty({"*:delay:10"});
  // Taken outside the inner block so that the measured time includes the facade's destruction,
  // where a worker still waiting for the server would hold things up.
  const auto t0 = std::chrono::steady_clock::now();
  {
    TDFeSSL ssl;
    Configurar(ssl, *GetParam());
    ssl.TimeOutPorThread = true;
    ssl.TimeOut = 1500;  // whole seconds: the wait ends after 1 s
    // The time-out per thread has its own text, without the address and codes that FalhaEnvio puts
    // into the other failures.
    EXPECT_EQ(EnviarEsperandoFalha(ssl, fake->BaseURL() + kStatusPath),
              "Timeout - Não foi possível obter a resposta do servidor");
  }
  // The aborted worker ended with the facade, long before the server's answer.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(7000));
}

// The counterpart of the time-out: the answer must cross from the worker to the calling thread
// unchanged, with the last arguments of Enviar left at their defaults.
TEST_P(ThreadedSendTest, AnswerArrivesThroughTheWorker) {
  auto fake = StartAuthority();
  TDFeSSL ssl;
  Configurar(ssl, *GetParam());
  ssl.TimeOutPorThread = true;
  EXPECT_EQ(ssl.Enviar(Envelope(), fake->BaseURL() + kStatusPath, kStatusAction), CannedStatusAnswer());
}

INSTANTIATE_TEST_SUITE_P(Roads, ThreadedSendTest, ::testing::Values(&kWinHttp, &kWinINet, &kOpenSSL, &kIndy),
                         [](const auto& i) { return std::string(i.param->Name); });

// ---- road-specific checks ------------------------------------------------------------------

TEST_F(TransportTest, OpenSSLRefusesAnUnofferedVersionBeforeConnecting) {
  auto fake = StartAuthority();
  TDFeSSL ssl;
  Configurar(ssl, kOpenSSL);
  ssl.SSLType = dfe::TSSLType::LT_SSLv2;
  const std::string url = fake->BaseURL() + kStatusPath;
  // Both codes are 0 because the refusal comes before a connection exists. The library's name and
  // version are asked at run time, so the expected text follows whichever OpenSSL is linked.
  EXPECT_EQ(EnviarEsperandoFalha(ssl, url),
            FalhaEnvio(0, 0, url, std::string(OpenSSL_version(OPENSSL_VERSION)) + ", não suporta LT_SSLv2"));
  EXPECT_TRUE(fake->Requests().empty());
}

// ---- the engine without a server ------------------------------------------------------------

// The engine's protected steps, for the checks that need no exchange.
class TEngine : public dfe::TVAZaWinHTTPReqResp {
public:
  // When true, the system's table seems to know no code, which forces GetWinInetError to its
  // built-in texts.
  bool semTextoDoSistema = false;

protected:
  std::string SystemMessage(uint32_t code) override {
    return semTextoDoSistema ? std::string() : dfe::TVAZaWinHTTPReqResp::SystemMessage(code);
  }
};

struct THostCase {
  const char* URL;
  // Written as the Host header should show it, so it includes the port only where one is expected.
  const char* Host;
  uint16_t Port;
};

class HostLineTest : public ::testing::TestWithParam<THostCase> {};

// Fixes the order of the whole block: Host, the caller's own headers, then those derived from the
// engine's fields. A quote within the SOAP action is doubled, so urn:a"b goes out as "urn:a""b".
TEST_P(HostLineTest, PortOnlyWhenNotTheSchemesDefault) {
  TEngine e;
  e.SetURL(GetParam().URL);
  e.SOAPAction = "urn:a\"b";
  e.MimeType = "text/xml";
  e.HeaderReq().Add("Authorization: Basic x");
  const std::string h = e.CalculateHeaderReq();
  EXPECT_EQ(e.PortNumber(), GetParam().Port);
  EXPECT_EQ(h, std::string("Host: ") + GetParam().Host +
                   "\r\nAuthorization: Basic x\r\nContent-Type: text/xml; charset=utf-8\r\n"
                   "Accept-Charset: utf-8\r\nSOAPAction: \"urn:a\"\"b\"\r\n");
  // Computed again (trace, then send): still one Host line.
  EXPECT_EQ(e.CalculateHeaderReq(), h);
}

// A default port is left out even when the address spells it: http with :80 gives the bare host,
// while 8443 and 8080 are kept. The last address has no path, which must not disturb the port.
INSTANTIATE_TEST_SUITE_P(Addresses, HostLineTest,
                         ::testing::Values(THostCase{"https://sefaz.example/ws/a.asmx", "sefaz.example", 443},
                                           THostCase{"https://sefaz.example:8443/ws", "sefaz.example:8443", 8443},
                                           THostCase{"http://sefaz.example:80/ws", "sefaz.example", 80},
                                           THostCase{"http://sefaz.example:8080", "sefaz.example:8080", 8080}));

TEST(WinReqRespTest, ErrorTextsFromTheSystemTableThenTheBuiltInOnes) {
  TEngine e;
  // Zero means no error and gives no text, not even the prefix; an unknown code such as 99999
  // keeps its number with an empty description.
  EXPECT_EQ(e.GetWinInetError(0), "");
  EXPECT_EQ(e.GetWinInetError(12002), "Erro: 12002 - The operation timed out");
  EXPECT_EQ(e.GetWinInetError(99999), "Erro: 99999 - ");
  e.semTextoDoSistema = true;
  EXPECT_EQ(e.GetWinInetError(12002), "Erro: 12002 - TimeOut de Requisição");
  EXPECT_EQ(e.GetWinInetError(12045), "Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança");
}

TEST(WinReqRespTest, UrlPartsAndMethod) {
  TEngine e;
  // The user and password must not end up in Host, the missing port is filled in from the scheme,
  // and the query stays part of URI.
  e.SetURL("https://user:pw@sefaz.example/ws/a.asmx?wsdl");
  EXPECT_EQ(e.Prot(), "https");
  EXPECT_EQ(e.Host(), "sefaz.example");
  EXPECT_EQ(e.Port(), "443");
  EXPECT_EQ(e.URI(), "/ws/a.asmx?wsdl");
  e.SetURL("http://sefaz.example");
  EXPECT_EQ(e.URI(), "/");
  e.SetMethod("post");
  EXPECT_EQ(e.Method(), "POST");
  e.ProxyHost = "proxy.example";
  e.ProxyPort = "3128";
  EXPECT_EQ(e.ProxyHostAndPort(), "proxy.example:3128");
  // A proxy port that is not a number is dropped instead of being joined to the host.
  e.ProxyPort = "x";
  EXPECT_EQ(e.ProxyHostAndPort(), "proxy.example");
}

TEST_F(TransportTest, TraceMasksTheAuthorizationValue) {
  auto fake = StartAuthority();
  TDFeSSL ssl;
  Configurar(ssl, kWinHttp);
  const std::string trace = work_ + "/trace.log";
  // The log file belongs to the engine inside the provider, so it is set once Configurar has
  // chosen the road and before the send that is to be traced.
  dynamic_cast<dfe::TDFeHttpWinHttp&>(ssl.SSLHttpClass()).WinHTTPReqResp().LogFile = trace;
  ssl.Enviar(Envelope(), fake->BaseURL() + kStatusPath, kStatusAction, "", "Bearer segredo-do-token", true);
  const std::string log = test_support::ReadFile(trace);
  EXPECT_NE(log.find(" - OpenSession, URL: " + fake->BaseURL() + kStatusPath), std::string::npos) << log;
  EXPECT_NE(log.find("Authorization: ***"), std::string::npos) << log;
  // Checked apart from the mask above: the token must not turn up anywhere else in the trace
  // either, for instance in a dump of the request.
  EXPECT_EQ(log.find("segredo-do-token"), std::string::npos) << log;
  EXPECT_NE(log.find("  BytesRead: " + std::to_string(CannedStatusAnswer().size())), std::string::npos);
}

TEST_F(TransportTest, SystemProxyIsTakenWhenNoneIsSet) {
  // A proxy address where nothing listens: the request must try it, and fail there.
  auto fake = StartAuthority();
  // The port is read while the authority still runs. Once it is reset nothing listens there, which
  // gives an address that refuses connections without guessing a free port.
  const std::string dead = "127.0.0.1:" + std::to_string(fake->Port());
  fake.reset();
  setenv("https_proxy", dead.c_str(), 1);
  TEngine e;
  e.SetURL("https://sefaz.example/ws");
  std::string resp;
  // Execute is called on the engine directly, so its own exception type arrives and not the
  // facade's. The engine copies the proxy from the environment into ProxyHost, where it can be
  // read after the failure.
  EXPECT_THROW(e.Execute(resp), dfe::EVAZaWinReqResp);
  EXPECT_EQ(e.ProxyHost, "127.0.0.1");
  EXPECT_EQ(e.ProxyHostAndPort(), dead);
  EXPECT_EQ(e.InternalErrorCode(), 12029);
  // The variable belongs to the whole process: left set, it would send later requests to the dead
  // proxy. The checks above are non-fatal, so this line is reached even when one of them fails.
  unsetenv("https_proxy");
}

}  // namespace
}  // namespace dfe_transport_test
