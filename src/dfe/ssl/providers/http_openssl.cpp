/*
 * Sends one request through the platform HTTP client with the client certificate given as PFX
 * bytes. ConfigConnection has to run before Execute: it fills FRequest from the facade and checks
 * the chosen protocol version, and Execute adds the method and address, sends it and empties it
 * again. A new exchange therefore needs a new ConfigConnection. Failures leave through
 * DoException, after the result codes are stored for GetLastErrorDesc.
 */
#include "dfe/ssl/providers/http_openssl.h"

#include <charconv>
#include <cstdio>

#include <openssl/crypto.h>

#include "dfe/ssl/providers/http_winhttp.h"
#include "platform/http/http_errors.h"
#include "platform/util/text/text.h"

namespace util = platform::util;
namespace http = platform::http;

namespace dfe {

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ssl) : TDFeSSLHttpClass(ssl) {}
TDFeHttpOpenSSL::~TDFeHttpOpenSSL() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NewInstance(TDFeSSL& ssl) const {
  return std::make_unique<TDFeHttpOpenSSL>(ssl);
}

void TDFeHttpOpenSSL::DoException(const std::string& AMessage) {
  // Kept before the throw so that GetLastErrorDesc still has a text when the system describes no
  // error.
  FLastErrorMsg = AMessage;
  throw EVAZaDFeException(AMessage);
}

void TDFeHttpOpenSSL::CheckSSLType() {
  const TSSLType t = FpDFeSSL.SSLType;
  // Only the choices listed here are checked against the linked library; the others, LT_all among
  // them, pass straight on to TlsVersionOf.
  const bool exata = t == TSSLType::LT_SSLv2 || t == TSSLType::LT_SSLv3 || t == TSSLType::LT_TLSv1 ||
                     t == TSSLType::LT_TLSv1_1 || t == TSSLType::LT_TLSv1_2;
  if (exata && !http::TlsVersionSupported(TlsVersionOf(t)))
    DoException(std::string(OpenSSL_version(OPENSSL_VERSION)) + ", não suporta " + SSLTypeName(t));
}

void TDFeHttpOpenSSL::ConfigConnection() {
  TDFeSSLHttpClass::ConfigConnection();
  FRequest = http::THttpRequest();
  FLastErrorMsg.clear();
  if (!FpDFeSSL.ProxyHost.empty()) {
    FRequest.Proxy.Host = FpDFeSSL.ProxyHost;
    const std::string p = util::Trim(FpDFeSSL.ProxyPort);
    long n = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
    // The port counts only when the whole trimmed text is a number from 1 to 65535: "8080" is
    // taken, while "80a" or "70000" leaves the request's own default.
    if (ec == std::errc() && end == p.data() + p.size() && n > 0 && n <= 65535)
      FRequest.Proxy.Port = static_cast<uint16_t>(n);
    FRequest.Proxy.User = FpDFeSSL.ProxyUser;
    FRequest.Proxy.Password = FpDFeSSL.ProxyPass;
  }
  // The Host line carries the host alone, without the port.
  std::string host = URL;
  if (size_t s = host.find("://"); s != std::string::npos) host = host.substr(s + 3);
  host = host.substr(0, host.find_first_of("/?"));
  if (size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  if (size_t c = host.rfind(':'); c != std::string::npos && host.find(']') == std::string::npos) host.resize(c);
  FRequest.Headers.push_back("Host: " + host);
  if (!MimeType.empty()) FRequest.Headers.push_back("Content-Type: " + MimeType);
  FRequest.UserAgent = "Synapse OpenSSL VAZa/1.0";
  if (!SoapAction.empty()) FRequest.Headers.push_back("SOAPAction: \"" + SoapAction + "\"");
  for (const auto& l : HeaderReq.Lines()) FRequest.Headers.push_back(l);
  if (FpDFeSSL.UseCertificateHTTP)
    FRequest.Certificate =
        http::TClientCertificate::FromPfx(FpDFeSSL.SSLCryptClass().GetCertPFXData(), FpDFeSSL.Senha());
  CheckSSLType();
  FRequest.TlsVersion = TlsVersionOf(FpDFeSSL.SSLType);
  FRequest.Timeouts = {FpDFeSSL.TimeOut, FpDFeSSL.TimeOut, FpDFeSSL.TimeOut};
  FRequest.CABundleFile = FpDFeSSL.CABundle;
  if (!DataReq.empty()) FRequest.Body = DataReq;
}

void TDFeHttpOpenSSL::Execute() {
  TDFeSSLHttpClass::Execute();
  FRequest.Method = Method;
  FRequest.URL = URL;
  http::THttpResponse rs = FHTTP.Execute(FRequest);
  // The request held the proxy password and the certificate: nothing of it stays.
  FRequest = http::THttpRequest();
  // Both codes are stored before the check, so the caller can still read them after the exception.
  HTTPResultCode = rs.StatusCode;
  InternalErrorCode = static_cast<int>(rs.ErrorCode);
  if (!rs.Ok()) {
    char head[1200];
    // The fixed buffer cuts a very long address short; the error description is joined afterwards
    // and stays whole.
    std::snprintf(head, sizeof head, "Erro Interno: %d\r\nErro HTTP: %d\r\nURL: %s", InternalErrorCode,
                  HTTPResultCode, URL.c_str());
    DoException(std::string(head) + "\r\n" + GetLastErrorDesc());
  }
  DataResp = rs.Body;
  HeaderResp.Clear();
  for (const auto& l : rs.HeaderLines) HeaderResp.Add(l);
}

std::string TDFeHttpOpenSSL::GetLastErrorDesc() {
  std::string t = http::SystemErrorText(static_cast<uint32_t>(InternalErrorCode));
  return t.empty() ? FLastErrorMsg : t;
}

void TDFeHttpOpenSSL::Abortar() { FHTTP.Abort(); }

}  // namespace dfe
