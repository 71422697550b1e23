/*
 * Gives the transport tests a local HTTPS peer and requests that it accepts. A root folder and a
 * set of certificates are made before a suite's first test; each test then gets a work folder
 * inside that root, and StartAuthority runs a fake authority with it. SoapRequest builds a
 * matching POST that trusts the same CA and carries the client certificate, so a test can change a
 * single field and see its effect. The root is removed when the suite ends.
 */
#pragma once
// Shared set-up of the transport tests: one throw-away PKI per test process,
// a work folder per test, the fake authority and SOAP requests for it.
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/http_client.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/process.h"
#include "support/fake_authority/test_pki.h"

namespace http_test {

using namespace platform::http;
using test_support::TFakeAuthority;
using test_support::TFakeAuthorityOptions;
using test_support::TTestPki;

// The PKI is made with this password and ClientPfx opens the files with it, so both must keep
// using the same constant.
inline constexpr const char* kPfxPassword = "Senha#Pfx-7731";

struct TService {
  // Becomes part of a gtest name, so only letters, digits and underscores fit.
  const char* Name;
  const char* Path;
  const char* Action;
  const char* Message;
  // Named after the last two parts of Action joined by an underscore:
  // .../CTeStatusServicoV4/cteStatusServicoCT gives CTeStatusServicoV4_cteStatusServicoCT.xml.
  const char* CannedFile;
};

inline const TService kCTeStatus{
    "CTeStatus", "/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx",
    "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT",
    "<cteDadosMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4\">"
    "<consStatServCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
    "<cUF>43</cUF><xServ>STATUS</xServ></consStatServCTe></cteDadosMsg>",
    "CTeStatusServicoV4_cteStatusServicoCT.xml"};

inline const TService kMDFeStatus{
    "MDFeStatus", "/ws/MDFeStatusServico/MDFeStatusServico.asmx",
    "http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico/mdfeStatusServicoMDF",
    "<mdfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeStatusServico\">"
    "<consStatServMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><tpAmb>2</tpAmb>"
    "<xServ>STATUS</xServ></consStatServMDFe></mdfeDadosMsg>",
    "MDFeStatusServico_mdfeStatusServicoMDF.xml"};

class HttpTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    root_ = test_support::MakeTempFolder("dunel-http");
    std::filesystem::create_directories(root_ + "/pki");
    pki_ = std::make_unique<TTestPki>(TTestPki::Make(root_ + "/pki", kPfxPassword));
  }
  static void TearDownTestSuite() {
    pki_.reset();
    // With an error code remove_all does not throw on a failed removal, so a leftover file cannot
    // fail the suite.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void SetUp() override { work_ = test_support::MakeTempFolder("case", root_); }

  // Valid only between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null,
  // also while gtest is generating parameter values.
  static const TTestPki& Pki() { return *pki_; }

  // An empty serverCert means the good one. Each fault is a selector and a kind, with a value
  // where the kind takes one, as in "*:status:500" or "*:close".
  std::unique_ptr<TFakeAuthority> StartAuthority(std::vector<std::string> faults = {},
                                                 std::string serverCert = {}, std::string tlsMax = {}) {
    TFakeAuthorityOptions o;
    o.WorkFolder = work_;
    o.ServerCert = serverCert.empty() ? Pki().ServerCert : serverCert;
    o.ServerKey = Pki().ServerKey;
    o.ClientCA = Pki().CA;
    o.Faults = std::move(faults);
    // Limits after which the authority ends by itself. They must stay above what the tests need,
    // such as the 10 second delays and the 12 parallel requests.
    o.MaxSeconds = 40;
    o.MaxRequests = 50;
    o.TlsMax = std::move(tlsMax);
    return std::make_unique<TFakeAuthority>(o);
  }

  static TClientCertificate ClientPfx(const std::string& file = {}) {
    return TClientCertificate::FromPfx(test_support::ReadFile(file.empty() ? Pki().ClientPfx : file),
                                       kPfxPassword);
  }

  // A certificate and a key from PEM files, as the certificate store hands them over.
  static TClientCertificate PairFromPem(const std::string& certFile, const std::string& keyFile) {
    BIO* b = BIO_new_file(certFile.c_str(), "r");
    X509* cert = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    b = BIO_new_file(keyFile.c_str(), "r");
    // With neither callback nor password given, OpenSSL would ask for a passphrase on the terminal
    // if the key were encrypted, so the file must hold a plain key.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    TClientCertificate c = TClientCertificate::FromPair(cert, key);
    // The certificate object keeps references of its own.
    X509_free(cert);
    EVP_PKEY_free(key);
    return c;
  }

  // The message goes in unescaped, so it has to be well-formed XML already.
  static std::string Envelope(const TService& s) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>") +
           s.Message + "</soap12:Body></soap12:Envelope>";
  }

  // A SOAP 1.2 POST as the transports send it, with the company certificate.
  static THttpRequest SoapRequest(const std::string& baseUrl, const TService& s) {
    THttpRequest r;
    r.Method = "POST";
    r.URL = baseUrl + s.Path;
    // Each entry is a whole header line. The quotes around the action are part of the value sent.
    r.Headers = {"Content-Type: application/soap+xml; charset=utf-8", "Accept-Charset: utf-8",
                 std::string("SOAPAction: \"") + s.Action + "\""};
    r.Body = Envelope(s);
    r.UserAgent = "Dunel/1.0";
    r.Timeouts = {30000, 30000, 30000};  // generous: a busy machine must not fail a test that is not about time-outs
    r.CABundleFile = Pki().CA;
    r.Certificate = ClientPfx();
    return r;
  }

  // Shared by HttpTest and the suites derived from it; suites run one after another, and each sets
  // both anew.
  static inline std::string root_;
  static inline std::unique_ptr<TTestPki> pki_;
  std::string work_;
};

}  // namespace http_test
