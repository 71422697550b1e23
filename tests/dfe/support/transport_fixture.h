#pragma once
// Shared set-up of the transport tests: the fake authority over TLS, trusting
// the test PKI's CA for client certificates and presenting a server
// certificate of its own throw-away CA, which the facade trusts through its
// CA bundle setting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dfe/ssl/facade.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"
#include "support/pki/pki.h"

namespace dfe_transport_test {

using test_support::TFakeAuthority;
using test_support::TFakeAuthorityOptions;
using test_support::TTestPki;

inline constexpr const char* kStatusPath = "/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx";
inline constexpr const char* kStatusServico = "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4";
inline constexpr const char* kStatusAction =
    "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT";
inline constexpr const char* kCannedFile = "CTeStatusServicoV4_cteStatusServicoCT.xml";

inline std::string CannedStatusAnswer() {
  return test_support::ReadFile(TFakeAuthority::DefaultAnswersFolder() + "/" + kCannedFile);
}

inline std::string EnvelopeStatus() {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                     "<cteDadosMsg xmlns=\"") +
         kStatusServico +
         "\"><consStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"
         "<tpAmb>2</tpAmb><cUF>43</cUF><xServ>STATUS</xServ></consStatServCTe></cteDadosMsg>"
         "</soap12:Body></soap12:Envelope>";
}

// One road of the facade: the HTTP selection and the certificate provider it goes with.
struct TRoad {
  const char* Name;
  dfe::TSSLHttpLib Http;
  dfe::TSSLCryptLib Crypt;
};

inline const TRoad kWinHttp{"WinHttp", dfe::TSSLHttpLib::httpWinHttp, dfe::TSSLCryptLib::cryWinCrypt};
inline const TRoad kWinINet{"WinINet", dfe::TSSLHttpLib::httpWinINet, dfe::TSSLCryptLib::cryWinCrypt};
inline const TRoad kOpenSSL{"OpenSSL", dfe::TSSLHttpLib::httpOpenSSL, dfe::TSSLCryptLib::cryOpenSSL};
inline const TRoad kIndy{"Indy", dfe::TSSLHttpLib::httpIndy, dfe::TSSLCryptLib::cryWinCrypt};

class TransportTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    root_ = test_support::MakeTempFolder("dunel-transport");
    pki_ = std::make_unique<TTestPki>(ServerPkiShared());
  }

  // The server certificates, made once per build tree beside the test PKI
  // (every case runs in a process of its own) and again when near expiry.
  static TTestPki ServerPkiShared() {
    namespace fs = std::filesystem;
    const std::string dir = dunel::test::PkiDir() + "-transport";
    const std::string paths = dir + "/paths.txt";
    int fd = ::open((dir + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0) throw std::runtime_error("cannot open the transport PKI lock");
    ::flock(fd, LOCK_EX);
    TTestPki p;
    try {
      std::error_code ec;
      auto age = fs::file_time_type::clock::now() - fs::last_write_time(paths, ec);
      if (ec || age > std::chrono::hours(12)) {
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        p = TTestPki::Make(dir, "server-only");
        std::ofstream(paths + ".tmp") << p.CA << "\n" << p.ServerCert << "\n" << p.ServerKey << "\n"
                                      << p.RogueServerCert << "\n" << p.RogueCA << "\n";
        fs::rename(paths + ".tmp", paths);
      } else {
        std::ifstream in(paths);
        std::getline(in, p.CA);
        std::getline(in, p.ServerCert);
        std::getline(in, p.ServerKey);
        std::getline(in, p.RogueServerCert);
        std::getline(in, p.RogueCA);
      }
    } catch (...) {
      ::flock(fd, LOCK_UN);
      ::close(fd);
      throw;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return p;
  }
  static void TearDownTestSuite() {
    pki_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void SetUp() override {
    // Requests to 127.0.0.1 never go through a proxy of the environment.
    for (const char* v : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) unsetenv(v);
    work_ = test_support::MakeTempFolder("case", root_);
    // The built-in transports, whatever another test of the process registered.
    for (auto lib : {dfe::TSSLHttpLib::httpWinINet, dfe::TSSLHttpLib::httpWinHttp, dfe::TSSLHttpLib::httpOpenSSL,
                     dfe::TSSLHttpLib::httpIndy})
      dfe::RegisterSSLHttpClass(lib, nullptr);
  }

  static const TTestPki& ServerPki() { return *pki_; }

  struct TAuthorityConfig {
    std::vector<std::string> Faults;
    std::string WorkFolder;  // empty = the case's folder
    std::string ServerCert;  // empty = trusted through the CA bundle
    std::string ClientCA;    // empty = the test PKI's CA (the company certificate's)
  };

  std::unique_ptr<TFakeAuthority> StartAuthority(TAuthorityConfig c = {}) {
    TFakeAuthorityOptions o;
    o.WorkFolder = c.WorkFolder.empty() ? work_ : c.WorkFolder;
    o.ServerCert = c.ServerCert.empty() ? ServerPki().ServerCert : c.ServerCert;
    o.ServerKey = ServerPki().ServerKey;
    o.ClientCA = c.ClientCA.empty() ? dunel::test::PkiFile("ca.pem") : c.ClientCA;
    o.Faults = std::move(c.Faults);
    o.MaxSeconds = 40;
    o.MaxRequests = 30;
    return std::make_unique<TFakeAuthority>(o);
  }

  std::unique_ptr<TFakeAuthority> StartFaulty(std::vector<std::string> faults) {
    TAuthorityConfig c;
    c.Faults = std::move(faults);
    return StartAuthority(c);
  }

  // A facade on one road with the company certificate and the fake server's CA.
  static void Configurar(dfe::TDFeSSL& ssl, const TRoad& road, const std::string& pfx = "empresa.pfx") {
    ssl.SetSSLCryptLib(road.Crypt);
    ssl.SetSSLHttpLib(road.Http);
    ssl.SetArquivoPFX(dunel::test::PkiFile(pfx));
    ssl.SetSenha(dunel::test::kPkiPassword);
    ssl.CABundle = ServerPki().CA;
    ssl.TimeOut = 30000;  // generous: a busy machine must not fail a test that is not about time-outs
  }

  static std::string Envelope() { return EnvelopeStatus(); }

  static inline std::string root_;
  static inline std::unique_ptr<TTestPki> pki_;
  std::string work_;
};

// The facade's report of a failed request.
inline std::string FalhaEnvio(int interno, int http, const std::string& url, const std::string& desc,
                              const std::string& corpo = "") {
  return "Erro Interno: " + std::to_string(interno) + "\r\nErro HTTP: " + std::to_string(http) + "\r\nURL: " + url +
         "\r\n" + desc + "\r\n" + corpo;
}

}  // namespace dfe_transport_test
