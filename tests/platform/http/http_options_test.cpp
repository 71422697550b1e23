// Options that must reach the library: proxy with credentials, TLS versions;
// and secrets that must never reach a file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "http_fixture.h"
#include "platform/util/crypto/crypto.h"

namespace http_test {
namespace {

// A socket bound on 127.0.0.1 that never listens: connecting to it is refused,
// and the port stays ours for the whole test.
class ClosedPort {
public:
  ClosedPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // Value-initialising the address leaves the port at 0, so bind lets the kernel pick a free one
    // and getsockname below reads back which one it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~ClosedPort() { close(fd_); }
  uint16_t Port() const { return port_; }

private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A proxy on 127.0.0.1 that asks every request for Basic credentials and
// records what it was sent; it stops after a few connections or seconds.
class AuthDemandingProxy {
public:
  // The socket is already listening when the constructor returns, so a client that connects before
  // Run gets to accept waits in the backlog instead of being refused.
  AuthDemandingProxy() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last: Run uses fd_, the mutex and heads_, which must all be ready by then.
    thread_ = std::thread([this] { Run(); });
  }
  // The order matters: the flag ends the loop in Run, the join waits for it, and only then may the
  // descriptor go, because Run polls and accepts on it.
  ~AuthDemandingProxy() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  uint16_t Port() const { return port_; }
  // Returns a copy taken under the lock, since Run may still be appending while the test looks at
  // the result.
  std::vector<std::string> Heads() {
    std::lock_guard<std::mutex> g(m_);
    return heads_;
  }

private:
  void Run() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int served = 0; !stop_ && served < 4 && std::chrono::steady_clock::now() < until;) {
      pollfd p{fd_, POLLIN, 0};
      // The wait is short so that stop_ and the deadline are looked at again about every 100 ms,
      // even when nobody connects.
      if (poll(&p, 1, 100) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      ++served;
      // A client that connects and then stays silent would otherwise block recv for good, and with
      // it the join in the destructor.
      timeval tv{5, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      std::string head;
      char buf[1024];
      // Reads up to the blank line that ends the request head. The size is tested before each
      // recv, so a head without that line ends at 17407 bytes at most (16383 + 1024).
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      {
        // Recorded before the answer is sent, so a client that has seen the 407 can count on its
        // head being in the list.
        std::lock_guard<std::mutex> g(m_);
        heads_.push_back(head);
      }
      // The empty body and the close make the client open a new connection for its next try, so
      // each try becomes an entry of its own in heads_.
      const std::string answer =
          "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"teste\"\r\n"
          "Content-Length: 0\r\nConnection: close\r\n\r\n";
      // MSG_NOSIGNAL turns a client that has already hung up into a plain send error; a SIGPIPE
      // would end the whole test program.
      send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(c);
    }
  }

  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> heads_;
};

// The target server is up and reachable, so a client that fell back to a direct connection would
// succeed here and leave a request in the authority's list.
TEST_F(HttpTest, AProxyThatCannotBeReachedGivesTheConnectError) {
  ClosedPort closed;
  auto authority = StartAuthority();
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  rq.Proxy = {"127.0.0.1", closed.Port(), "usuario", "Senha-Do-Proxy-55", ""};
  THttpResponse rs = THttpClient().Execute(rq);
  EXPECT_EQ(rs.ErrorCode, kErrCannotConnect) << rs.ErrorDetail;
  EXPECT_EQ(rs.ErrorDetail.find("Senha-Do-Proxy-55"), std::string::npos);
  EXPECT_TRUE(authority->Requests().empty());  // nothing went around the proxy
}

TEST_F(HttpTest, TheProxyGetsTheTunnelRequestAndTheCredentials) {
  AuthDemandingProxy proxy;
  // Nothing has to listen on port 9: the proxy answers the CONNECT itself and opens no connection
  // onwards.
  THttpRequest rq = SoapRequest("https://127.0.0.1:9", kCTeStatus);
  rq.Proxy = {"127.0.0.1", proxy.Port(), "usuario", "Senha-Do-Proxy-55", ""};
  THttpResponse rs = THttpClient().Execute(rq);
  // The proxy's refusal comes back as its status, as the Windows stacks give it.
  EXPECT_TRUE(rs.Ok()) << rs.ErrorCode << " " << rs.ErrorDetail;
  EXPECT_EQ(rs.StatusCode, 407);
  auto heads = proxy.Heads();
  // One head for the try that is challenged and one for the retry. ASSERT, because heads[1] is
  // read below.
  ASSERT_GE(heads.size(), 2u);
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.1:9 HTTP/1.1\r\n", 0), 0u) << heads[0];
  const std::string expected =
      "Proxy-Authorization: Basic " + platform::util::EncodeBase64("usuario:Senha-Do-Proxy-55");
  EXPECT_NE(heads[1].find(expected), std::string::npos) << heads[1];
}

// The variable names a port that refuses connections, so a client that obeyed it would fail.
// SystemProxy must still report it, as host and port without the scheme.
TEST_F(HttpTest, WithoutAProxyTheEnvironmentsProxyIsNotUsed) {
  ClosedPort closed;
  setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(closed.Port())).c_str(), 1);
  EXPECT_EQ(SystemProxy(), "127.0.0.1:" + std::to_string(closed.Port()));
  auto authority = StartAuthority();
  THttpResponse rs = THttpClient().Execute(SoapRequest(authority->BaseURL(), kCTeStatus));
  // Removed before the checks on the result, so that later tests in this process do not inherit
  // it.
  unsetenv("https_proxy");
  EXPECT_TRUE(rs.Ok()) << rs.ErrorDetail;
  EXPECT_EQ(rs.StatusCode, 200);
}

struct TlsCase {
  const char* Name;
  TTlsVersion Version;
  uint32_t Expected;
};

class TlsVersionTest : public HttpTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(TlsVersionTest, AgainstAServerThatStopsAtTls12) {
  auto authority = StartAuthority({}, {}, "1.2");
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  rq.TlsVersion = GetParam().Version;
  THttpResponse rs = THttpClient().Execute(rq);
  EXPECT_EQ(rs.ErrorCode, GetParam().Expected) << rs.ErrorDetail;
  // Without a completed handshake there is no HTTP answer, and the status stays 0.
  EXPECT_EQ(rs.StatusCode, GetParam().Expected == kErrOk ? 200 : 0);
}

// The server goes no higher than TLS 1.2, so asking for 1.3 must end in the secure channel error
// and not in a quiet downgrade. The names become part of the test names.
INSTANTIATE_TEST_SUITE_P(Cases, TlsVersionTest,
                         ::testing::Values(TlsCase{"Default", TTlsVersion::Default, kErrOk},
                                           TlsCase{"TLS12", TTlsVersion::TLSv1_2, kErrOk},
                                           TlsCase{"TLS13", TTlsVersion::TLSv1_3, kErrSecureChannel},
                                           TlsCase{"TLS10", TTlsVersion::TLSv1_0, kErrSecureChannel},
                                           TlsCase{"SSL3", TTlsVersion::SSLv3, kErrSecureChannel}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HttpTlsVersions, SslVersionsAreNotOffered) {
  EXPECT_FALSE(TlsVersionSupported(TTlsVersion::SSLv2));
  EXPECT_FALSE(TlsVersionSupported(TTlsVersion::SSLv3));
  EXPECT_TRUE(TlsVersionSupported(TTlsVersion::TLSv1_2));
  EXPECT_TRUE(TlsVersionSupported(TTlsVersion::TLSv1_3));
}

// ---- secrets ---------------------------------------------------------------

TEST_F(HttpTest, PasswordsAndAuthorizationValuesReachNoFile) {
  const std::string token = "dG9rZW4tc2VjcmV0by05OTE=";
  auto authority = StartAuthority();
  THttpClient client;
  THttpRequest rq = SoapRequest(authority->BaseURL(), kCTeStatus);
  rq.Headers.push_back("Authorization: Basic " + token);
  THttpResponse rs = client.Execute(rq);
  ASSERT_TRUE(rs.Ok()) << rs.ErrorDetail;
  ASSERT_EQ(rs.StatusCode, 200);
  // A refused certificate too, so the log has a failure in it.
  rq.Certificate = TClientCertificate::FromPfx(test_support::ReadFile(Pki().ClientPfx), "errada");
  // The wrong password stops this request before it is sent, which is why the server is expected
  // to have seen only the first one.
  EXPECT_NE(client.Execute(rq).ErrorDetail.find("PFX"), std::string::npos);
  authority->Stop();

  auto seen = authority->Requests();
  ASSERT_EQ(seen.size(), 1u);
  // The server's own record is masked as well, so the record files can be searched for the token
  // below.
  EXPECT_EQ(seen[0].HeaderValues("Authorization"), std::vector<std::string>{"***"});
  // The Authorization line was pushed last, so back() is the one to look at.
  EXPECT_EQ(HeaderLinesForLog(rq.Headers).back(), "Authorization: ***");

  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(work_)) {
    if (!e.is_regular_file()) continue;
    // Counted so that an empty or wrong directory cannot let the searches pass without reading
    // anything.
    ++files;
    const std::string text = test_support::ReadFile(e.path().string());
    EXPECT_EQ(text.find(kPfxPassword), std::string::npos) << e.path();
    EXPECT_EQ(text.find(token), std::string::npos) << e.path();
  }
  EXPECT_GE(files, 4);  // the log and the three record files at least
}

}  // namespace
}  // namespace http_test
