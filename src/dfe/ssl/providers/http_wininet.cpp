/*
 * Carries a request to a web service over two roads. On the first, overrides of a base engine fill
 * a session, a connection and a request object stage by stage, running the inherited step first
 * and stopping when it refuses, until SendData performs the exchange. On the second,
 * ConfigConnection copies the facade's settings into a SOAP component, whose Execute builds one
 * POST and calls back into OnBeforePost just before sending, where certificate, proxy login and
 * extra headers are added.
 */
#include "dfe/ssl/providers/http_wininet.h"

#include <charconv>

#include "platform/http/http_errors.h"
#include "platform/util/text/text.h"

namespace util = platform::util;
namespace http = platform::http;

namespace dfe {

namespace {

// Turns port text into a number, with 0 standing for no usable port. from_chars must consume the
// whole trimmed text, so " 8080 " gives 8080 while "80a", "", "-1" and "70000" give 0.
uint16_t PortOf(const std::string& text) {
  const std::string t = util::Trim(text);
  long n = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || p != t.data() + t.size() || n <= 0 || n > 65535) return 0;
  return static_cast<uint16_t>(n);
}

std::vector<std::string> HeaderLines(const std::string& text) {
  TVAZaHTTPHeader h;
  h.SetText(text);
  return h.Lines();
}

// Overwrites the first line whose name matches and stops there; when none matches, the line is
// appended. name comes without its colon, line is the complete header. Lines that have no colon
// are passed over.
void ReplaceHeader(std::vector<std::string>& lines, const std::string& name, const std::string& line) {
  for (auto& l : lines) {
    size_t c = l.find(':');
    if (c != std::string::npos && util::SameText(util::Trim(std::string_view(l).substr(0, c)), name)) {
      l = line;
      return;
    }
  }
  lines.push_back(line);
}

bool HasHeader(const std::vector<std::string>& lines, const std::string& name) {
  for (const auto& l : lines) {
    size_t c = l.find(':');
    if (c != std::string::npos && util::SameText(util::Trim(std::string_view(l).substr(0, c)), name)) return true;
  }
  return false;
}

}  // namespace

// ---- TVAZaWinINetReqResp ----------------------------------------------------------------

int TVAZaWinINetReqResp::GetLastHttpResultCode() {
  // Stays 0 until the request is marked as sent, so an unsent request's blank response is not
  // taken for an answer.
  if (!FpRequest || !FpRequest->Sent) return 0;
  return FpRequest->Response.StatusCode;
}

bool TVAZaWinINetReqResp::InternalOpenSession() {
  if (!TVAZaWinReqResp::InternalOpenSession()) return false;
  FpSession = std::make_unique<TSessionHandle>();
  FpSession->UserAgent = "WinINet VAZa/1.0";
  if (!ProxyHost.empty()) {
    FpSession->Proxy.Host = ProxyHost;
    FpSession->Proxy.Port = PortOf(ProxyPort);
  }
  return true;
}

bool TVAZaWinINetReqResp::InternalOpenConnection() {
  if (!TVAZaWinReqResp::InternalOpenConnection()) return false;
  // The proxy's user and password go to the proxy only (SetProxyUser), never
  // to the server as its credentials.
  FpConnection = std::make_unique<TConnectionHandle>();
  FpConnection->Host = Host();
  FpConnection->Port = PortNumber();
  return true;
}

bool TVAZaWinINetReqResp::InternalOpenRequest() {
  if (!TVAZaWinReqResp::InternalOpenRequest()) return false;
  // SetConnectionCertificate, SetHeaderReq and SendData work on this object, so they must come
  // after this step.
  FpRequest = std::make_unique<TRequestHandle>();
  FpRequest->Method = Method();
  FpRequest->URI = URI();
  FpRequest->Secure = UseSSL();
  return true;
}

bool TVAZaWinINetReqResp::SetConnectionTimeOut() {
  if (!TVAZaWinReqResp::SetConnectionTimeOut()) return false;
  // One value serves all three limits; zero or less leaves the session's own defaults in place.
  if (TimeOut > 0) FpSession->Timeouts = {TimeOut, TimeOut, TimeOut};
  return true;
}

// WinINet negotiates the protocol itself: SSLType has no effect on this road.
bool TVAZaWinINetReqResp::SetConnectionSSL() { return TVAZaWinReqResp::SetConnectionSSL(); }

bool TVAZaWinINetReqResp::SetConnectionCertificate() {
  if (!TVAZaWinReqResp::SetConnectionCertificate()) return false;
  if (UseCertificate()) FpRequest->Certificate = ClientCertificateOf(CertContext);
  return true;
}

// The server certificate stays verified: no flag relaxes it.
bool TVAZaWinINetReqResp::SetConnectionSecurityFlags() { return TVAZaWinReqResp::SetConnectionSecurityFlags(); }

// Needs the connection from InternalOpenConnection. A blank user leaves both fields alone, and a
// password is taken over only beside a user.
bool TVAZaWinINetReqResp::SetProxyUser() {
  if (!TVAZaWinReqResp::SetProxyUser()) return false;
  if (!util::Trim(ProxyUser).empty()) {
    FpConnection->ProxyUser = ProxyUser;
    if (!util::Trim(ProxyPass).empty()) FpConnection->ProxyPass = ProxyPass;
  }
  return true;
}

bool TVAZaWinINetReqResp::SetHeaderReq() {
  if (!TVAZaWinReqResp::SetHeaderReq()) return false;
  // Added to the request before the send.
  FpRequest->Headers = HeaderLines(CalculateHeaderReq());
  return true;
}

bool TVAZaWinINetReqResp::SendData(const std::string& data) {
  if (!TVAZaWinReqResp::SendData(data)) return false;
  // The headers come from SetHeaderReq, which must have run for this request. The abort check
  // stands between the exchange and the return, so an abort is looked at before ok is reported.
  const bool ok = PerformRequest(FpRequest->Headers, data);
  CheckNotAborted();
  return ok;
}

// ---- THTTPReqResp -------------------------------------------------------------------------

void THTTPReqResp::CheckContentType(http::THttpRequest& Data) {
  if (!HasHeader(Data.Headers, "Content-Type"))
    Data.Headers.push_back(std::string("Content-Type: text/xml") + (UseUTF8InHeader ? "; charset=utf-8" : ""));
}

void THTTPReqResp::Execute(const std::string& Request, std::string& Response) {
  // Cleared first: if the hook throws before the post, TDFeHttpIndy::Execute reads zeros here, not
  // the codes of the previous call.
  FStatusCode = 0;
  FLastError = 0;
  http::THttpRequest rq;
  rq.Method = "POST";
  rq.URL = URL;
  rq.Body = Request;
  if (!SoapAction.empty()) rq.Headers.push_back("SOAPAction: \"" + SoapAction + "\"");
  rq.Timeouts = {ConnectTimeout, SendTimeout, ReceiveTimeout};
  rq.CABundleFile = CABundle;
  if (!Proxy.empty()) {
    // The last colon splits host from port: "proxy:3128" gives "proxy" and 3128. Without a colon c
    // is npos, substr keeps the whole text as host and the port is left at its default.
    size_t c = Proxy.rfind(':');
    rq.Proxy.Host = Proxy.substr(0, c);
    if (c != std::string::npos) rq.Proxy.Port = PortOf(Proxy.substr(c + 1));
    rq.Proxy.User = UserName;
    rq.Proxy.Password = Password;
  }
  if (OnBeforePost) OnBeforePost(*this, rq);
  http::THttpResponse rs = FHttp.Execute(rq);
  FStatusCode = rs.StatusCode;
  FLastError = rs.ErrorCode;
  // Codes and body are stored before the throw, so they remain readable when the transport fails.
  Response = rs.Body;
  if (!rs.Ok()) {
    std::string text = http::SystemErrorText(rs.ErrorCode);
    throw EVAZaDFeException(text.empty() ? "Erro " + std::to_string(rs.ErrorCode) : text);
  }
}

// ---- TDFeHttpIndy -------------------------------------------------------------------------

TDFeHttpIndy::TDFeHttpIndy(TDFeSSL& ssl) : TDFeSSLHttpClass(ssl), FIndyReqResp(std::make_unique<THTTPReqResp>()) {}
TDFeHttpIndy::~TDFeHttpIndy() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpIndy::NewInstance(TDFeSSL& ssl) const {
  return std::make_unique<TDFeHttpIndy>(ssl);
}

void TDFeHttpIndy::ConfigConnection() {
  TDFeSSLHttpClass::ConfigConnection();
  auto& c = *FIndyReqResp;
  // Cleared on each call, so a proxy removed from the settings does not linger from an earlier
  // configuration.
  c.Proxy.clear();
  c.UserName.clear();
  c.Password.clear();
  if (!FpDFeSSL.ProxyHost.empty()) {
    c.Proxy = FpDFeSSL.ProxyHost + ":" + FpDFeSSL.ProxyPort;
    c.UserName = FpDFeSSL.ProxyUser;
    c.Password = FpDFeSSL.ProxyPass;
  }
  c.URL = URL;
  c.UseUTF8InHeader = true;
  FMimeType = MimeType;
  c.SoapAction = SoapAction;
  c.ConnectTimeout = c.ReceiveTimeout = c.SendTimeout = FpDFeSSL.TimeOut;
  c.CABundle = FpDFeSSL.CABundle;
  // The callback holds this; the component that stores it is owned by this object and ends with
  // it.
  c.OnBeforePost = [this](THTTPReqResp& s, http::THttpRequest& d) { OnBeforePost(s, d); };
}

void TDFeHttpIndy::OnBeforePost(THTTPReqResp& Sender, http::THttpRequest& Data) {
  if (FpDFeSSL.UseCertificateHTTP) {
    Data.Certificate = ClientCertificateOf(FpDFeSSL.GetCertContextWinApi());
    if (Data.Certificate.ErrorCode() != 0)
      throw EVAZaDFeException("Erro ao ajustar INTERNET_OPTION_CLIENT_CERT_CONTEXT: " +
                              std::to_string(Data.Certificate.ErrorCode()));
  }
  // The request's security flags stay as they are: the server certificate is verified.
  if (!util::Trim(FpDFeSSL.ProxyUser).empty()) {
    Data.Proxy.User = FpDFeSSL.ProxyUser;
    if (!util::Trim(FpDFeSSL.ProxyPass).empty()) Data.Proxy.Password = FpDFeSSL.ProxyPass;
  }
  // The provider's own lines (an Authorization) go out as on the other roads.
  for (const auto& l : HeaderReq.Lines()) Data.Headers.push_back(l);
  // Order matters: HeaderReq may bring its own Content-Type, FMimeType then overrides the first
  // one found, and CheckContentType supplies text/xml only if none is present by then.
  if (!FMimeType.empty()) ReplaceHeader(Data.Headers, "Content-Type", "Content-Type: " + FMimeType);
  Sender.CheckContentType(Data);
}

void TDFeHttpIndy::Execute() {
  TDFeSSLHttpClass::Execute();
  try {
    FIndyReqResp->Execute(DataReq, DataResp);
  } catch (...) {
    // The codes are copied on this path too, so the provider reports the failed attempt; the bare
    // throw passes the same exception on.
    InternalErrorCode = static_cast<int>(FIndyReqResp->LastError());
    HTTPResultCode = FIndyReqResp->StatusCode();
    throw;
  }
  InternalErrorCode = static_cast<int>(FIndyReqResp->LastError());
  // The answer's own status: an error page with a body is no success.
  HTTPResultCode = FIndyReqResp->StatusCode();
}

// Aborting in place: the component may be in use by the thread being aborted.
void TDFeHttpIndy::Abortar() { FIndyReqResp->Abort(); }

}  // namespace dfe
