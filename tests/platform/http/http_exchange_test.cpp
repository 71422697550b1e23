// Successful exchanges with the fake authority: what goes out, what comes back,
// what the server saw; handle reuse and parallel handles.
#include <fstream>
#include <thread>

#include "http_fixture.h"

namespace http_test {
namespace {

// Pfx keeps the PKCS#12 certificate that SoapRequest already sets; Pair replaces it with a
// certificate and key loaded separately, so both ways of building a TClientCertificate go through
// the same exchange.
enum class CertForm { Pfx, Pair };

struct ExchangeCase {
  const TService* Service;
  CertForm Form;
};

class SoapExchangeTest : public HttpTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(SoapExchangeTest, PostWithClientCertificateGetsCannedAnswerAndIsRecorded) {
  const TService& svc = *GetParam().Service;
  auto authority = StartAuthority();
  THttpRequest rq = SoapRequest(authority->BaseURL(), svc);
  if (GetParam().Form == CertForm::Pair) rq.Certificate = PairFromPem(Pki().ClientCert, Pki().ClientKey);

  THttpClient client;
  THttpResponse rs = client.Execute(rq);

  ASSERT_TRUE(rs.Ok()) << rs.ErrorCode << " " << rs.ErrorDetail;
  EXPECT_EQ(rs.StatusCode, 200);
  EXPECT_EQ(rs.Body,
            test_support::ReadFile(TFakeAuthority::DefaultAnswersFolder() + "/" + svc.CannedFile));
  // An assertion that stops the test, since the next line reads element 0.
  ASSERT_FALSE(rs.HeaderLines.empty());
  EXPECT_EQ(rs.HeaderLines[0].rfind("HTTP/1.1 200", 0), 0u) << rs.HeaderLines[0];
  EXPECT_EQ(rs.Header("content-type"), "application/soap+xml; charset=utf-8");
  EXPECT_EQ(rs.HeaderText().substr(rs.HeaderText().size() - 2), "\r\n");
  EXPECT_FALSE(rs.IsRedirect());

  auto seen = authority->Requests();
  ASSERT_EQ(seen.size(), 1u);
  const auto& r = seen[0];
  EXPECT_EQ(r.RequestLine, std::string("POST ") + svc.Path + " HTTP/1.1");
  // Comparing with a list of one value also proves that the header went out once: a duplicate
  // would make the list longer.
  EXPECT_EQ(r.HeaderValues("Content-Type"), std::vector<std::string>{"application/soap+xml; charset=utf-8"});
  EXPECT_EQ(r.HeaderValues("SOAPAction"), std::vector<std::string>{std::string("\"") + svc.Action + "\""});
  EXPECT_EQ(r.HeaderValues("Accept-Charset"), std::vector<std::string>{"utf-8"});
  EXPECT_EQ(r.HeaderValues("Host"), std::vector<std::string>{"127.0.0.1:" + std::to_string(authority->Port())});
  EXPECT_EQ(r.HeaderValues("User-Agent"), std::vector<std::string>{"Dunel/1.0"});
  EXPECT_EQ(r.HeaderValues("Content-Length"), std::vector<std::string>{std::to_string(rq.Body.size())});
  // Nothing of the library's own besides Host, Content-Length and User-Agent.
  EXPECT_TRUE(r.HeaderValues("Accept").empty());
  EXPECT_TRUE(r.HeaderValues("Expect").empty());
  // The six are Content-Type, SOAPAction and Accept-Charset from the request's own lines, plus
  // Host, User-Agent and Content-Length. A header added to SoapRequest changes this count.
  EXPECT_EQ(r.Headers.size(), 6u);
  EXPECT_EQ(r.Body, rq.Body);
  EXPECT_NE(r.Meta.find("TRANSPORTADORA TESTE LTDA:12345678000195"), std::string::npos) << r.Meta;
}

INSTANTIATE_TEST_SUITE_P(Services, SoapExchangeTest,
                         ::testing::Values(ExchangeCase{&kCTeStatus, CertForm::Pfx},
                                           ExchangeCase{&kMDFeStatus, CertForm::Pfx},
                                           ExchangeCase{&kCTeStatus, CertForm::Pair}),
                         [](const auto& info) {
                           // The form has to be part of the name: the CTe service is listed twice,
                           // and gtest needs unique names, here CTeStatus_Pfx and CTeStatus_Pair.
                           return std::string(info.param.Service->Name) +
                                  (info.param.Form == CertForm::Pfx ? "_Pfx" : "_Pair");
                         });

// The cases run down the order of choice. The action wins over message and path, whether it comes
// in SOAPAction or in the Content-Type; without an action the message element in the body decides;
// with a body that is not XML the last part of the path does; when nothing matches the answer is a
// 500.
TEST_F(HttpTest, TheAuthorityChoosesItsAnswerByActionMessageOrPath) {
  const std::string answers = work_ + "/answers";
  std::filesystem::create_directories(answers);
  for (const char* name : {"Acao_operacao", "consStatServMDFe", "PorCaminho"})
    std::ofstream(answers + "/" + name + ".xml") << "<resposta>" << name << "</resposta>";
  // Filled in by hand because StartAuthority has no argument for a folder of answers.
  TFakeAuthorityOptions o;
  o.WorkFolder = work_;
  o.ServerCert = Pki().ServerCert;
  o.ServerKey = Pki().ServerKey;
  o.ClientCA = Pki().CA;
  o.Answers = answers;
  o.MaxSeconds = 30;
  TFakeAuthority authority(o);

  struct Case {
    std::vector<std::string> Headers;
    const char* Path;
    std::string Body;
    int Status;
    const char* Chosen;
  };
  const std::string ct = "Content-Type: application/soap+xml; charset=utf-8";
  const Case cases[] = {
      {{ct, "SOAPAction: \"http://h/ws/Acao/operacao\""}, "/ws/PorCaminho.asmx", Envelope(kMDFeStatus), 200,
       "Acao_operacao"},
      {{ct + "; action=\"http://h/ws/Acao/operacao\""}, "/ws/PorCaminho.asmx", "", 200, "Acao_operacao"},
      {{ct}, "/ws/PorCaminho.asmx", Envelope(kMDFeStatus), 200, "consStatServMDFe"},
      {{ct}, "/ws/PorCaminho.asmx", "isto nao e XML", 200, "PorCaminho"},
      {{ct}, "/ws/../../Nada.asmx", "isto nao e XML", 500, "no canned answer"},
  };
  THttpClient client;
  for (const auto& c : cases) {
    // SoapRequest is used here for its certificate, CA bundle and time-outs; headers, address and
    // body are then replaced by those of the case.
    THttpRequest rq = SoapRequest(authority.BaseURL(), kMDFeStatus);
    rq.Headers = c.Headers;
    rq.URL = authority.BaseURL() + c.Path;
    rq.Body = c.Body;
    THttpResponse rs = client.Execute(rq);
    ASSERT_TRUE(rs.Ok()) << rs.ErrorDetail;
    EXPECT_EQ(rs.StatusCode, c.Status) << c.Chosen;
    // Each answer file holds its own name, so the body tells which file was picked.
    EXPECT_NE(rs.Body.find(c.Chosen), std::string::npos) << rs.Body;
  }
}

TEST_F(HttpTest, HandlesAreReusableAndRunInParallelOnDistinctThreads) {
  auto authority = StartAuthority();
  constexpr int kThreads = 4, kEach = 3;
  // Sized before the threads start and never resized; each thread writes its own element only, so
  // no lock is needed.
  std::vector<int> okCount(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      THttpClient client;  // one handle per thread, reused for each request
      for (int i = 0; i < kEach; ++i) {
        // i runs 0, 1, 2, so each handle asks for CTe, MDFe and CTe again, changing path and
        // action between requests.
        THttpResponse rs = client.Execute(SoapRequest(authority->BaseURL(), i % 2 ? kMDFeStatus : kCTeStatus));
        if (rs.Ok() && rs.StatusCode == 200 && rs.Body.find("<cStat>107</cStat>") != std::string::npos)
          ++okCount[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(okCount[t], kEach) << "thread " << t;
  // 4 threads with 3 requests each make 12, well under the 50 answers after which an authority
  // from StartAuthority stops.
  EXPECT_EQ(authority->Requests().size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace http_test
