// Failures and how they are numbered: untrusted servers, refused clients,
// time-outs, error statuses, redirections, broken answers, aborts, bad certificates.
#include <atomic>
#include <chrono>
#include <thread>

#include "http_fixture.h"

namespace http_test {
namespace {

using Clock = std::chrono::steady_clock;

// Taken from the steady clock, so a change of the system time during a test cannot distort the
// limits checked below.
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---- the server's certificate ---------------------------------------------

struct ServerCertCase {
  const char* Name;
  // A pointer to member, not a path: gtest builds the parameter values before SetUpTestSuite has
  // made the PKI, when there is no path to copy yet. The test body resolves it against Pki().
  std::string TTestPki::*ServerCert;
  bool WithBundle;
  uint32_t Expected;
};

class UntrustedServerTest : public HttpTest, public ::testing::WithParamInterface<ServerCertCase> {};

TEST_P(UntrustedServerTest, IsRefusedWithItsWindowsNumber) {
  const auto& c = GetParam();
  // StartAuthority pairs whatever certificate it is given with the one ServerKey, so the member
  // chosen here must name a certificate made for that key.
  auto authority = StartAuthority({}, Pki().*(c.ServerCert));
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  // Without the bundle the throw-away CA is unknown to the client, so even the good server
  // certificate ends with the same number as one from a foreign CA.
  if (!c.WithBundle) rq.CABundleFile.clear();
  THttpResponse rs = THttpClient().Execute(rq);
  EXPECT_EQ(rs.ErrorCode, c.Expected) << rs.ErrorDetail;
  EXPECT_EQ(rs.StatusCode, 0);
  EXPECT_FALSE(SystemErrorText(rs.ErrorCode).empty());
  // The refusal comes during the handshake: neither headers nor body may reach a server that was
  // not accepted.
  EXPECT_TRUE(authority->Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedServerTest,
    ::testing::Values(ServerCertCase{"FromUntrustedCA", &TTestPki::RogueServerCert, true, kErrInvalidCA},
                      ServerCertCase{"SystemStoreOnly", &TTestPki::ServerCert, false, kErrInvalidCA},
                      ServerCertCase{"OtherHostName", &TTestPki::WrongHostCert, true, kErrCertCNInvalid}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HttpTest, UnreadableCABundleIsAnInvalidCA) {
  auto authority = StartAuthority();
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  // The work folder is new for each test, so this file cannot exist. A bundle that cannot be read
  // must fail the request, not fall back to other trusted authorities.
  rq.CABundleFile = work_ + "/absent.pem";
  EXPECT_EQ(THttpClient().Execute(rq).ErrorCode, kErrInvalidCA);
}

// ---- the client's certificate ---------------------------------------------

struct ClientCertCase {
  const char* Name;
  bool Rogue;  // false: no certificate at all
  // Both versions are tried because the refusal arrives at different moments. In TLS 1.2 it
  // interrupts the client's handshake; in TLS 1.3 the client may have finished its side already
  // and learns of it on a later read. The number reported must be the same.
  TTlsVersion Tls;
  uint32_t Expected;
};

class RefusedClientTest : public HttpTest, public ::testing::WithParamInterface<ClientCertCase> {};

TEST_P(RefusedClientTest, IsRefusedByTheServerBeforeAnyRequest) {
  const auto& c = GetParam();
  auto authority = StartAuthority();
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  rq.TlsVersion = c.Tls;
  // A default TClientCertificate stands for no certificate; the rogue one is a readable PFX whose
  // issuer the server does not accept.
  rq.Certificate = c.Rogue ? ClientPfx(Pki().RogueClientPfx) : TClientCertificate();
  THttpResponse rs = THttpClient().Execute(rq);
  EXPECT_EQ(rs.ErrorCode, c.Expected) << rs.ErrorDetail;
  EXPECT_EQ(rs.StatusCode, 0);
  EXPECT_TRUE(authority->Requests().empty());
  // Shows that the server did the refusing, so the error did not come from a client that failed
  // before connecting.
  EXPECT_TRUE(authority->LogContains("handshake refused"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedClientTest,
    ::testing::Values(ClientCertCase{"NoCertificate_TLS12", false, TTlsVersion::TLSv1_2, kErrClientAuthCertNeeded},
                      ClientCertCase{"NoCertificate_TLS13", false, TTlsVersion::TLSv1_3, kErrClientAuthCertNeeded},
                      ClientCertCase{"UntrustedIssuer_TLS12", true, TTlsVersion::TLSv1_2, kErrSecureChannel},
                      ClientCertCase{"UntrustedIssuer_TLS13", true, TTlsVersion::TLSv1_3, kErrSecureChannel}),
    [](const auto& info) { return std::string(info.param.Name); });

struct BadCertCase {
  const char* Name;
  uint32_t Expected;
};

class UnusableCertificateTest : public HttpTest, public ::testing::WithParamInterface<BadCertCase> {};

TEST_P(UnusableCertificateTest, FailsBeforeConnecting) {
  // The name both labels the case and selects the branch below. A name matching none of the three
  // comparisons, as NoObjects does, ends in the last branch with null pointers.
  const std::string name = GetParam().Name;
  TClientCertificate cert;
  if (name == "WrongPassword")
    cert = TClientCertificate::FromPfx(test_support::ReadFile(Pki().ClientPfx), "outra-senha");
  else if (name == "NotPkcs12")
    cert = TClientCertificate::FromPfx("isto nao e um PFX", kPfxPassword);
  else if (name == "KeyOfAnotherCertificate")
    cert = PairFromPem(Pki().ClientCert, Pki().CAKey);
  else
    cert = TClientCertificate::FromPair(nullptr, nullptr);
  // Loading does not throw: the error number is kept in the object and comes out again from
  // Execute below.
  EXPECT_EQ(cert.ErrorCode(), GetParam().Expected);
  // A certificate that failed to load must differ from none at all, or a request could go out
  // without the certificate its caller had asked for.
  EXPECT_FALSE(cert.Empty());
  EXPECT_EQ(cert.ErrorDetail().find(kPfxPassword), std::string::npos);

  THttpRequest rq;
  rq.Method = "POST";
  rq.URL = "https://127.0.0.1:1/ws";  // would be 12029 if anything were tried
  rq.Certificate = cert;
  THttpResponse rs = THttpClient().Execute(rq);
  EXPECT_EQ(rs.ErrorCode, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableCertificateTest,
                         ::testing::Values(BadCertCase{"WrongPassword", kErrClientCertNoAccessPrivateKey},
                                           BadCertCase{"NotPkcs12", kErrClientCertNoAccessPrivateKey},
                                           BadCertCase{"KeyOfAnotherCertificate", kErrClientCertNoPrivateKey},
                                           BadCertCase{"NoObjects", kErrClientCertNoPrivateKey}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- answers that are late, wrong or elsewhere ----------------------------

TEST_F(HttpTest, AnAnswerLaterThanTheReceiveTimeOutGives12002) {
  // A fault reads as selector, kind and value: here any operation is answered 10 seconds late,
  // while the client waits 1000 ms.
  auto authority = StartAuthority({"*:delay:10"});
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  rq.Timeouts.ReceiveMs = 1000;
  auto t0 = Clock::now();
  THttpResponse rs = THttpClient().Execute(rq);
  double took = SecondsSince(t0);
  EXPECT_EQ(rs.ErrorCode, kErrTimeout) << rs.ErrorDetail;
  // The literal pins the value of the constant itself, which the line above would not notice
  // changing.
  EXPECT_EQ(rs.ErrorCode, 12002u);
  EXPECT_EQ(SystemErrorText(rs.ErrorCode), "The operation timed out");
  // The lower limit proves that the client really waited its second, with a little slack for
  // timing; the upper one, far below the 10 seconds of delay, that it did not sit until the answer
  // came.
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 3.0);
  EXPECT_EQ(authority->Requests().size(), 1u);  // it was sent; only the answer was late
}

TEST_F(HttpTest, Http500IsReportedWithStatusAndBody) {
  auto authority = StartAuthority({"*:status:500"});
  THttpResponse rs = THttpClient().Execute(SoapRequest(authority->BaseURL(), kCTeStatus));
  EXPECT_TRUE(rs.Ok()) << rs.ErrorDetail;  // an error status is not a transport failure
  EXPECT_EQ(rs.StatusCode, 500);
  EXPECT_NE(rs.Body.find("<soap:Fault>"), std::string::npos);
  EXPECT_NE(rs.Body.find("fake authority status 500"), std::string::npos);
}

TEST_F(HttpTest, ARedirectionIsReportedNotFollowed) {
  // Port 1 on loopback: following it would end in a connection failure.
  const std::string target = "https://127.0.0.1:1/ws/Outro/Servico.asmx";
  // The target has colons of its own, so whatever follows the fault's second colon has to reach
  // the Location header whole; the comparison below checks that.
  auto authority = StartAuthority({"cteStatusServicoCT:redirect:" + target});
  THttpResponse rs = THttpClient().Execute(SoapRequest(authority->BaseURL(), kCTeStatus));
  EXPECT_TRUE(rs.Ok()) << rs.ErrorDetail;
  EXPECT_EQ(rs.StatusCode, 302);
  EXPECT_TRUE(rs.IsRedirect());
  EXPECT_EQ(rs.Header("Location"), target);
  EXPECT_EQ(authority->Requests().size(), 1u);
}

struct BrokenCase {
  const char* Fault;
  // True when part of the body arrives before the connection drops, as with "broken"; "close" ends
  // it with no body at all.
  bool SomeBody;
};

class BrokenAnswerTest : public HttpTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenAnswerTest, EndsAsAConnectionError) {
  auto authority = StartAuthority({std::string("*:") + GetParam().Fault});
  THttpResponse rs = THttpClient().Execute(SoapRequest(authority->BaseURL(), kCTeStatus));
  EXPECT_EQ(rs.ErrorCode, kErrConnectionError) << rs.ErrorDetail;
  EXPECT_EQ(!rs.Body.empty(), GetParam().SomeBody);  // what arrived is kept
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenAnswerTest,
                         ::testing::Values(BrokenCase{"broken", true}, BrokenCase{"close", false}),
                         [](const auto& info) { return std::string(info.param.Fault); });

TEST_F(HttpTest, AbortFromAnotherThreadEndsTheExchangeAndTheHandleStaysUsable) {
  auto authority = StartAuthority({"cteStatusServicoCT:delay:10"});
  THttpClient client;
  // Aborted once the server holds the request (it then waits 10 s to answer).
  std::atomic<bool> aborted{false};
  Clock::time_point abortedAt{};
  std::thread aborter([&] {
    // The limit ends this loop if the request never reaches the server, so the join below cannot
    // hang.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (authority->Requests().empty() && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The time is stored before the atomic flag is set. Whoever sees the flag as true can
    // therefore read abortedAt without a race; swapping the two lines would break that.
    abortedAt = Clock::now();
    aborted = true;
    client.Abort();
  });
  THttpResponse rs = client.Execute(SoapRequest(authority->BaseURL(), kCTeStatus));
  // Measured before the join, so that waiting for the thread is not counted. When the flag is
  // still false, abortedAt is left unread and -1 is used.
  const double afterAbort = aborted ? SecondsSince(abortedAt) : -1;
  aborter.join();
  EXPECT_EQ(rs.ErrorCode, kErrOperationCancelled) << rs.ErrorDetail;
  // Needed besides the time limit: an exchange that ended early leaves afterAbort at -1, which
  // would pass the check for less than 2 seconds.
  EXPECT_TRUE(aborted) << "the exchange ended before it was aborted";
  EXPECT_LT(afterAbort, 2.0);

  // The other service on purpose: the delay applies to cteStatusServicoCT alone, so this one is
  // answered at once. It also shows that the abort does not carry over to the next request on the
  // handle.
  THttpResponse again = client.Execute(SoapRequest(authority->BaseURL(), kMDFeStatus));
  EXPECT_TRUE(again.Ok()) << again.ErrorDetail;
  EXPECT_EQ(again.StatusCode, 200);
}

// ---- addresses -------------------------------------------------------------

struct UrlCase {
  const char* Name;
  const char* URL;
  uint32_t Expected;
};

// Based on gtest's own class and not on HttpTest: no case here needs certificates or a running
// authority.
class BadAddressTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BadAddressTest, GivesItsNumberWithoutNetwork) {
  THttpRequest rq;
  rq.URL = GetParam().URL;
  EXPECT_EQ(THttpClient().Execute(rq).ErrorCode, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadAddressTest,
                         ::testing::Values(UrlCase{"Empty", "", kErrInvalidUrl},
                                           UrlCase{"Malformed", "https://[::1/ws", kErrInvalidUrl},
                                           UrlCase{"OtherScheme", "file:///etc/hostname", kErrUnrecognizedScheme},
                                           UrlCase{"NothingListening", "https://127.0.0.1:1/ws", kErrCannotConnect}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HttpErrorTexts, AreTheWindowsEnglishTexts) {
  // Numbers are written out, not taken from the constants, so a changed constant cannot hide a
  // changed text. Zero and an unknown number, 4242, both give an empty text.
  const std::pair<uint32_t, const char*> cases[] = {
      {12002, "The operation timed out"},
      {12007, "The server name or address could not be resolved"},
      {12029, "A connection with the server could not be established"},
      {12030, "The connection with the server was terminated abnormally"},
      {12031, "The connection with the server was reset"},
      {12045, "The certificate authority is invalid or incorrect"},
      {12157, "An error occurred in the secure channel support"},
      {0, ""},
      {4242, ""},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(SystemErrorText(code), text) << code;
  // For these it is enough that some text exists; the wording is not fixed here.
  for (uint32_t code : {12057u, 12175u, 12185u, 12186u, 12037u, 12038u, 12044u, 12017u})
    EXPECT_FALSE(SystemErrorText(code).empty()) << code;
}

}  // namespace
}  // namespace http_test
