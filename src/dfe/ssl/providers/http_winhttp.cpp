/*
 * Runs an HTTP exchange as a chain of steps that fill three handles: session, connection and
 * request. The steps before SendData only gather settings there; SendData has PerformRequest fold
 * them into one platform request and keep the whole response in the request handle, from which
 * Receive then reads. A step that returns false has its codes copied by UpdateResultCodes and
 * raised as an exception by Falha, and those copies outlive the handles. TDFeHttpWinHttp loads the
 * engine from the facade in ConfigConnection, which has to run before its Execute.
 */
#include "dfe/ssl/providers/http_winhttp.h"

#include <array>
#include <charconv>
#include <utility>

#include "dfe/ssl/providers/http_wininet.h"
#include "platform/http/http_errors.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace util = platform::util;
namespace http = platform::http;

namespace dfe {

namespace {

constexpr const char* kCRLF = "\r\n";
// The piece Receive asks ReadData for. A body of 70000 bytes arrives as 32768, 32768 and 4464
// bytes, and a last read of 0 ends the loop.
constexpr int kBufferSize = 32768;

std::string BoolText(bool b) { return b ? "True" : "False"; }

// Whole-number text, or nothing.
bool ParseInt(const std::string& s, long& out) {
  const std::string t = util::Trim(s);
  if (t.empty()) return false;
  // The number must fill the whole trimmed text: " 443 " is accepted, "443x" is refused. In the
  // refused case out may already hold 443, so callers look at it only after a true result.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}

// Accepts CR LF and bare LF, and drops empty lines: "A: 1\r\n\r\nB: 2" gives two lines, the last
// one without needing a line end.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t e = text.find('\n', start);
    std::string line = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    if (e == std::string::npos) break;
    start = e + 1;
  }
  return lines;
}

// Texts for the codes the system may not describe.
std::string BuiltInText(uint32_t code) {
  // The array size must match the number of entries. A larger size would leave an entry with code
  // 0 and a null text, and a lookup of 0 would then build a string from null.
  static constexpr std::array<std::pair<uint32_t, const char*>, 11> kTexts{{
      {12002, "TimeOut de Requisição"},
      {12007, "O nome do servidor não pode ser resolvido"},
      {12029, "Conexão com o Servidor falhou"},
      {12030, "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi encontrado"},
      {12031, "A conexão com o servidor foi redefinida"},
      {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
      {12057, "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
      {12157, "Erro relacionado ao Canal Seguro"},
      {12175, "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo servidor"},
      {12185,
       "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O certificado de "
       "cliente pode ter sido importado para o computador sem a chave privada"},
      {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
  }};
  for (const auto& [c, t] : kTexts)
    if (c == code) return t;
  return {};
}

}  // namespace

http::TTlsVersion TlsVersionOf(TSSLType t) {
  switch (t) {
    case TSSLType::LT_SSLv2: return http::TTlsVersion::SSLv2;
    case TSSLType::LT_SSLv3: return http::TTlsVersion::SSLv3;
    case TSSLType::LT_TLSv1: return http::TTlsVersion::TLSv1_0;
    case TSSLType::LT_TLSv1_1: return http::TTlsVersion::TLSv1_1;
    case TSSLType::LT_TLSv1_2: return http::TTlsVersion::TLSv1_2;
    case TSSLType::LT_TLSv1_3: return http::TTlsVersion::TLSv1_3;
    // Choices without a case of their own, LT_all among them, give the same value a new session
    // handle starts with.
    default: return http::TTlsVersion::Default;
  }
}

http::TClientCertificate ClientCertificateOf(const TCertContext* ctx) {
  if (!ctx) return {};
  // A missing or closed key gives the layer's "no private key" number at send time.
  return http::TClientCertificate::FromPair(ctx->Cert.Handle(), ctx->Key ? ctx->Key->Handle() : nullptr);
}

// ---- TVAZaHTTPHeader -------------------------------------------------------------------

void TVAZaHTTPHeader::AddHeader(const std::string& name, const std::string& value) {
  const std::string line = name + ": " + value;
  for (auto& l : lines_)
    if (util::StartsStr(name, l)) {
      // Replaced in place, so computing the header block twice neither repeats a line nor changes
      // the order.
      l = line;
      return;
    }
  lines_.push_back(line);
}

std::string TVAZaHTTPHeader::GetHeaderValue(const std::string& prefix) const {
  for (const auto& l : lines_)
    if (util::StartsStr(prefix, l)) {
      size_t c = l.find(':');
      return c == std::string::npos ? std::string() : util::Trim(std::string_view(l).substr(c + 1));
    }
  return {};
}

void TVAZaHTTPHeader::SetText(const std::string& text) { lines_ = SplitLines(text); }

std::string TVAZaHTTPHeader::Text() const {
  std::string s;
  for (const auto& l : lines_) s += l + kCRLF;
  return s;
}

// ---- TVAZaWinReqResp ----------------------------------------------------------------------

TVAZaWinReqResp::TVAZaWinReqResp() { Clear(); }

TVAZaWinReqResp::~TVAZaWinReqResp() {
  // Closes whatever an interrupted exchange left open.
  FpRequest.reset();
  FpConnection.reset();
  FpSession.reset();
}

// Resets what belongs to a single exchange. The address, the proxy fields, CABundle and LogFile
// keep their values, so whoever reuses the engine has to set them again where they differ.
void TVAZaWinReqResp::Clear() {
  Data.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  TimeOut = 10000;
  FMethod = "GET";
  MimeType = "text/html";
  Charsets = "utf-8";
  SOAPAction.clear();
  CertContext = nullptr;
  EncodeDataToUTF8 = false;
  SSLType = TSSLType::LT_all;
  FRedirections = 0;
  FHttpResultCode = 0;
  FInternalErrorCode = 0;
}

void TVAZaWinReqResp::SetMethod(const std::string& v) {
  // Upper case matters later: AdjustForRedirection compares the method with "GET" and "POST"
  // exactly.
  const std::string m = util::UpperCase(v);
  if (m != FMethod) FMethod = m;
}

void TVAZaWinReqResp::SetURL(const std::string& v) {
  if (v == FURL) return;
  FProt.clear();
  FHost.clear();
  FPort.clear();
  FURL = v;
  std::string rest = v;
  if (size_t p = rest.find("://"); p != std::string::npos) {
    FProt = rest.substr(0, p);
    rest = rest.substr(p + 3);
  } else if (util::StartsStr("//", rest)) {
    rest = rest.substr(2);
  }
  if (FProt.empty()) FProt = "http";
  size_t slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  FURI = slash == std::string::npos ? std::string() : rest.substr(slash);
  // PerformRequest glues the URI directly behind the port, so it has to begin with a slash:
  // "h?x=1" yields "/?x=1".
  if (!FURI.empty() && FURI[0] == '?') FURI = "/" + FURI;
  if (FURI.empty()) FURI = "/";
  // User and password in the address are discarded.
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  size_t colon = authority.rfind(':');
  // The colons inside a bracketed IPv6 address are not port separators, so this simple split is
  // for addresses without brackets.
  if (colon != std::string::npos && authority.find(']') == std::string::npos) {
    FHost = authority.substr(0, colon);
    FPort = authority.substr(colon + 1);
  } else if (colon != std::string::npos && authority.rfind(']') < colon) {
    // With brackets, a colon marks a port only when it follows the closing one: "[::1]:8443"
    // splits into "[::1]" and "8443", while "[::1]" alone falls to the last branch and stays
    // whole.
    FHost = authority.substr(0, colon);
    FPort = authority.substr(colon + 1);
  } else {
    FHost = authority;
  }
  if (FPort.empty()) FPort = util::SameText(FProt, "https") ? "443" : "80";
}

uint16_t TVAZaWinReqResp::PortNumber() const {
  long n = 0;
  // Text that is no number from 1 to 65535, such as "0" or "70000", falls back to the default port
  // of the scheme.
  if (ParseInt(FPort, n) && n > 0 && n <= 65535) return static_cast<uint16_t>(n);
  return util::SameText(FProt, "https") ? 443 : 80;
}

std::string TVAZaWinReqResp::ProxyHostAndPort() const {
  long n = 0;
  // The port is left out when it is no number or zero: "proxy" with "8080" gives "proxy:8080",
  // with an empty port just "proxy".
  if (ParseInt(ProxyPort, n) && n != 0) return ProxyHost + ":" + ProxyPort;
  return ProxyHost;
}

bool TVAZaWinReqResp::UseSSL() const { return util::UpperCase(FProt) == "HTTPS"; }
bool TVAZaWinReqResp::UseCertificate() const { return UseSSL() && CertContext != nullptr; }

void TVAZaWinReqResp::DoLog(const std::string& text) {
  if (LogFile.empty()) return;
  util::AppendLine(LogFile, util::FormatDateTime("hh:nn:ss:zzz", util::Now()) + " - " + text);
}

void TVAZaWinReqResp::CheckNotAborted() {
  // Raised without a session as well as after an abort, because IsConnectionActive tests both. It
  // skips UpdateResultCodes, so the codes stay as they were last copied.
  if (!IsConnectionActive()) throw EVAZaWinReqResp("Conexão foi abortada");
}

void TVAZaWinReqResp::UpdateResultCodes() {
  FInternalErrorCode = static_cast<int>(FLastError);
  // The status is read from the request handle, so this has to run before CloseConnection drops
  // it.
  FHttpResultCode = GetLastHttpResultCode();
}

std::string TVAZaWinReqResp::CalculateHeaderReq() {
  const bool ssl = UseSSL();
  std::string host = FHost;
  // The port is named only when it differs from the scheme's default: https on 443 sends the bare
  // host, https on 8443 sends "h:8443".
  if (!((FPort == "80" && !ssl) || (FPort == "443" && ssl))) host += ":" + FPort;
  auto& lines = FHeaderReq.Lines();
  // Computed again for the trace and for the send: one Host line only.
  for (auto it = lines.begin(); it != lines.end();)
    it = util::StartsStr("Host:", *it) ? lines.erase(it) : it + 1;
  FHeaderReq.Insert("Host: " + host);
  if (!MimeType.empty()) {
    // The facade's content type already names its charset; a second parameter
    // would make the header ambiguous to the server.
    std::string ct = MimeType;
    if (!Charsets.empty() && !util::ContainsText(MimeType, "charset=")) ct += "; charset=" + Charsets;
    FHeaderReq.AddHeader("Content-Type", ct);
  }
  if (!Charsets.empty()) FHeaderReq.AddHeader("Accept-Charset", Charsets);
  if (!SOAPAction.empty()) FHeaderReq.AddHeader("SOAPAction", "\"" + util::ReplaceAll(SOAPAction, "\"", "\"\"") + "\"");
  return FHeaderReq.Text();
}

std::string TVAZaWinReqResp::SystemMessage(uint32_t code) { return http::SystemErrorText(code); }

std::string TVAZaWinReqResp::GetWinInetError(uint32_t ErrorCode) {
  std::string text = util::Trim(SystemMessage(ErrorCode));
  if (text.size() > 1024) text.resize(1024);
  // The built-in table is asked only when the system has no text. For 12002 that gives "Erro:
  // 12002 - TimeOut de Requisição"; code 0 gets no number, and with no text either the result
  // stays empty.
  if (text.empty()) text = BuiltInText(ErrorCode);
  if (ErrorCode != 0) text = std::to_string(ErrorCode) + " - " + text;
  if (!text.empty()) text = "Erro: " + text;
  return text;
}

// -- base steps --

int TVAZaWinReqResp::GetLastHttpResultCode() { return 0; }
bool TVAZaWinReqResp::IsConnectionActive() { return FpSession != nullptr && !FAborted; }

void TVAZaWinReqResp::InitExecute() {
  // Handles left from an earlier exchange must not leak into this one.
  CloseConnection();
  FHeaderResp.Clear();
  FRedirections = 0;
}

// Makes no handle by itself. A derived class has to set FpSession here, since the next steps call
// CheckNotAborted, which raises without a session.
bool TVAZaWinReqResp::InternalOpenSession() { return true; }

bool TVAZaWinReqResp::InternalOpenConnection() {
  CheckNotAborted();
  return true;
}

bool TVAZaWinReqResp::InternalOpenRequest() {
  CheckNotAborted();
  return true;
}

bool TVAZaWinReqResp::SetHeaderReq() {
  if (!LogFile.empty()) {
    // Computed here just for the trace; the WinHTTP send computes the block again.
    CalculateHeaderReq();
    // Credentials never reach the trace.
    std::string text;
    for (const auto& l : http::HeaderLinesForLog(FHeaderReq.Lines())) text += l + kCRLF;
    DoLog(std::string("  SetHeaderReq:") + kCRLF + text);
  }
  CheckNotAborted();
  return FpRequest != nullptr;
}

bool TVAZaWinReqResp::SendData(const std::string& data) {
  DoLog("  SendData: " + std::to_string(data.size()) + " bytes" + kCRLF + data);
  CheckNotAborted();
  return FpRequest != nullptr;
}

bool TVAZaWinReqResp::ReceiveResponse() {
  DoLog("  ReceiveResponse");
  CheckNotAborted();
  // Sent is set by PerformRequest once an answer header came back, so a false here means there is
  // nothing to read.
  if (!FpRequest || !FpRequest->Sent) return false;
  HeaderResp().SetText(FpRequest->Response.HeaderText());
  return true;
}

// Returns the number of bytes copied, 0 at the end of the body and -1 on failure. Read is the
// position in the stored body, so each call goes on where the last one stopped.
int TVAZaWinReqResp::ReadData(char* buffer, int size) {
  DoLog("  ReadData, BufferSize: " + std::to_string(size));
  CheckNotAborted();
  if (!FpRequest) return -1;
  auto& rq = *FpRequest;
  const std::string& body = rq.Response.Body;
  // The error is looked at only once the stored bytes are used up, so the caller gets the partial
  // body before the failure.
  if (rq.Read >= body.size()) {
    // The body broke off: what arrived stays, the read fails with the layer's number.
    if (!rq.Response.Ok()) {
      SetLastError(rq.Response.ErrorCode);
      return -1;
    }
    return 0;
  }
  const size_t n = std::min(body.size() - rq.Read, static_cast<size_t>(size));
  body.copy(buffer, n, rq.Read);
  rq.Read += n;
  return static_cast<int>(n);
}

bool TVAZaWinReqResp::SetConnectionTimeOut() {
  DoLog("  SetConnectionTimeOut " + std::to_string(TimeOut));
  CheckNotAborted();
  return FpSession != nullptr;
}

bool TVAZaWinReqResp::SetConnectionSSL() {
  DoLog("  SetConnectionSSL, UseSSL: " + BoolText(UseSSL()));
  CheckNotAborted();
  return FpSession != nullptr;
}

bool TVAZaWinReqResp::SetConnectionCertificate() {
  DoLog("  SetConnectionCertificate, UseSSL: " + BoolText(UseSSL()));
  CheckNotAborted();
  return FpRequest != nullptr;
}

bool TVAZaWinReqResp::SetConnectionSecurityFlags() {
  DoLog("  SetConnectionSecurityFlags, UseSSL: " + BoolText(UseSSL()));
  CheckNotAborted();
  return FpRequest != nullptr;
}

bool TVAZaWinReqResp::SetProxyUser() {
  DoLog("  SetProxyUser, User: " + ProxyUser);
  CheckNotAborted();
  return FpRequest != nullptr;
}

void TVAZaWinReqResp::CloseConnection() {
  FpRequest.reset();
  FpConnection.reset();
  FpSession.reset();
}

void TVAZaWinReqResp::Abortar() {
  // Only flags and wakes the exchange: the handles belong to the thread running it.
  FAborted = true;
  FHttp.Abort();
}

bool TVAZaWinReqResp::PerformRequest(const std::vector<std::string>& headers, const std::string& data) {
  http::THttpRequest rq;
  // All three handles must exist by now; they are used without a check.
  rq.Method = FpRequest->Method;
  rq.URL = std::string(FpRequest->Secure ? "https" : "http") + "://" + FpConnection->Host + ":" +
           std::to_string(FpConnection->Port) + FpRequest->URI;
  rq.Headers = headers;
  rq.Body = data;
  rq.UserAgent = FpSession->UserAgent;
  rq.Timeouts = FpSession->Timeouts;
  rq.Proxy = FpSession->Proxy;
  // The proxy address comes from the session, but its user is set later, by SetProxyUser, and is
  // kept on the connection; the two meet here.
  if (!FpConnection->ProxyUser.empty()) {
    rq.Proxy.User = FpConnection->ProxyUser;
    rq.Proxy.Password = FpConnection->ProxyPass;
  }
  rq.TlsVersion = FpSession->Tls;
  rq.CABundleFile = CABundle;
  rq.Certificate = FpRequest->Certificate;
  FpRequest->Response = FHttp.Execute(rq);
  FpRequest->Read = 0;
  FpRequest->Sent = true;
  const auto& rs = FpRequest->Response;
  // Without an answer header the send itself failed; a failure after the
  // header shows when the body is read, as on the Windows stacks.
  if (!rs.Ok() && rs.HeaderLines.empty()) {
    SetLastError(rs.ErrorCode);
    FpRequest->Sent = false;
    return false;
  }
  // Clears the number of an earlier failure, so that UpdateResultCodes reports 0 for this answer.
  SetLastError(0);
  return true;
}

// -- the sequence --

void TVAZaWinReqResp::Falha(const char* fmt) {
  // Describes the copied code, not the live one, so UpdateResultCodes has to run before this call.
  const std::string desc = GetWinInetError(static_cast<uint32_t>(FInternalErrorCode));
  std::string msg = fmt;
  // The text is no printf format: the first "%s" is replaced as plain text, so percent signs in
  // the description do no harm.
  size_t p = msg.find("%s");
  if (p != std::string::npos) msg.replace(p, 2, desc);
  throw EVAZaWinReqResp(msg);
}

void TVAZaWinReqResp::FindIEProxy() {
  const std::string proxy = http::SystemProxy();
  DoLog("  FindIEProxy: " + proxy);
  // With no system proxy ProxyHost stays empty, and the session is then opened without one.
  if (proxy.empty()) return;
  size_t c = proxy.find(':');
  if (c == std::string::npos) {
    ProxyHost = proxy;
  } else {
    // "proxy:8080" is split into host and port. Both are written to the public fields and stay
    // there for later exchanges until the caller sets them again.
    ProxyHost = proxy.substr(0, c);
    ProxyPort = proxy.substr(c + 1);
  }
}

void TVAZaWinReqResp::CheckProxyParams() {
  if (ProxyHost.empty()) FindIEProxy();
  DoLog("  CheckProxyParams: " + ProxyHostAndPort());
}

void TVAZaWinReqResp::OpenSession() {
  DoLog("OpenSession, URL: " + FURL + ", Proxy: " + ProxyHostAndPort());
  // Has to come before InternalOpenSession, which copies the proxy into the session handle.
  CheckProxyParams();
  if (!InternalOpenSession()) {
    UpdateResultCodes();
    Falha("Falha abrindo Sessão HTTP. %s");
  }
  // The timeout and the TLS version are stored in the session handle, so both steps need the
  // session already open.
  if (!SetConnectionTimeOut()) {
    UpdateResultCodes();
    Falha("Falha ajustando Timeout da Conexão. %s");
  }
  if (!SetConnectionSSL()) {
    UpdateResultCodes();
    Falha("Falha ajustando SSL. %s");
  }
}

void TVAZaWinReqResp::OpenConnection() {
  DoLog("OpenConnection, Port: " + FPort + ", Host: " + FHost);
  if (!InternalOpenConnection()) {
    UpdateResultCodes();
    Falha("Falha abrindo Conexão HTTP. %s");
  }
}

void TVAZaWinReqResp::OpenRequest() {
  DoLog("OpenRequest, Method: " + FMethod + ", URI: " + FURI + ", UseSSL: " + BoolText(UseSSL()));
  if (!InternalOpenRequest()) {
    UpdateResultCodes();
    Falha("Falha abrindo Requisição HTTP. %s");
  }
  // The certificate goes into the request handle just made, so this cannot move up to the
  // connection step.
  if (!SetConnectionCertificate()) {
    UpdateResultCodes();
    Falha("Falha ajustando certificado na Conexão. %s");
  }
  if (!SetConnectionSecurityFlags()) {
    UpdateResultCodes();
    Falha("Falha ajustando parâmetros de segurança na Conexão. %s");
  }
  if (!SetProxyUser()) {
    UpdateResultCodes();
    Falha("Falha ajustando Usuário no Proxy. %s");
  }
}

void TVAZaWinReqResp::Send() {
  DoLog("Send");
  if (!SetHeaderReq()) {
    UpdateResultCodes();
    Falha("Falha ajustando o Cabeçalho da Requisição. %s");
  }
  // The conversion works on a copy; Data itself keeps its original bytes.
  const std::string data = EncodeDataToUTF8 ? util::AnyToUtf8(Data) : Data;
  if (!SendData(data)) {
    UpdateResultCodes();
    Falha("Falha Enviando a Requisição. %s");
  }
  // The headers serve one successful send. The next exchange has to add its own again.
  FHeaderReq.Clear();
}

void TVAZaWinReqResp::Receive(std::string& Resp) {
  DoLog("Receive");
  if (!ReceiveResponse()) {
    UpdateResultCodes();
    Falha("Falha ao Receber Resposta. %s");
  }
  if (!LogFile.empty()) {
    const std::string h = FHeaderResp.Text();
    DoLog("  Response Header: " + std::to_string(h.size()) + " bytes" + kCRLF + h);
  }
  std::string buffer(kBufferSize, '\0');
  try {
    for (;;) {
      int n = ReadData(buffer.data(), kBufferSize);
      if (n < 0) {
        // Falha throws inside the try block on purpose of the flow: the handler below still logs
        // the bytes received so far and then passes the error on.
        UpdateResultCodes();
        Falha("Falha ao Ler Dados da Resposta. %s");
      }
      DoLog("  BytesRead: " + std::to_string(n));
      if (n == 0) break;
      Resp.append(buffer.data(), static_cast<size_t>(n));
    }
  } catch (...) {
    if (!LogFile.empty() && !Resp.empty())
      DoLog("  Response Data: " + std::to_string(Resp.size()) + " bytes" + kCRLF + Resp);
    throw;
  }
  if (!LogFile.empty() && !Resp.empty())
    DoLog("  Response Data: " + std::to_string(Resp.size()) + " bytes" + kCRLF + Resp);
}

bool TVAZaWinReqResp::IsHttpRedirection() {
  const int s = FHttpResultCode;
  // At most ten redirections are followed. After the tenth, a further 301 is no longer treated as
  // one and is handed to the caller as the final answer.
  const bool redir = (s == 301 || s == 302 || s == 303 || s == 307) && FRedirections < 10;
  if (redir) AdjustForRedirection();
  return redir;
}

void TVAZaWinReqResp::AdjustForRedirection() {
  ++FRedirections;
  DoLog("AdjustForRedirection - " + std::to_string(FRedirections));
  // Must be read before the response headers are cleared below.
  std::string location = FHeaderResp.GetHeaderValue("Location:");
  if (size_t sc = location.find(';'); sc != std::string::npos) location = location.substr(0, sc);
  location = util::Trim(location);
  DoLog("  Location: " + location);
  if (util::StartsStr("//", location) || location.find("://") != std::string::npos ||
      util::StartsText("www.", location)) {
    SetURL(location);
  } else {
    size_t slash = FURL.rfind('/');
    SetURL(FURL.substr(0, slash == std::string::npos ? 0 : slash + 1) + location);
  }
  Data.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  MimeType = "text/html";
  const int s = FHttpResultCode;
  // After a 303 a method other than GET turns into GET, and a POST does so after a 301 or 302. The
  // status is still that of the redirecting answer, because UpdateResultCodes ran just before.
  if ((FMethod != "GET" && s == 303) || (FMethod == "POST" && (s == 301 || s == 302))) FMethod = "GET";
}

void TVAZaWinReqResp::Execute(std::string& Resp) {
  InitExecute();
  // An abort of an earlier exchange must not end this one at its first check.
  FAborted = false;
  try {
    OpenSession();
    OpenConnection();
    OpenRequest();
    for (;;) {
      Send();
      // Drops the body of a redirecting answer, so Resp ends up with the last one alone.
      Resp.clear();
      Receive(Resp);
      // Has to come before the redirection test, which decides by the copied status, and before
      // the handles are closed.
      UpdateResultCodes();
      if (!IsHttpRedirection()) break;
      // The new address gets a connection and a request of its own; sending
      // again through the old request would only ask the old address again.
      CloseConnection();
      OpenSession();
      OpenConnection();
      OpenRequest();
    }
  } catch (...) {
    // The handles are dropped on failure too; the codes were copied before Falha threw, so they
    // remain readable.
    CloseConnection();
    throw;
  }
  CloseConnection();
}

void TVAZaWinReqResp::Execute(const std::string& DataToPost, std::string& AResp) {
  // The body and the POST method stay set on the engine after the call.
  Data = DataToPost;
  SetMethod("POST");
  Execute(AResp);
}

// ---- TVAZaWinHTTPReqResp --------------------------------------------------------------------

int TVAZaWinHTTPReqResp::GetLastHttpResultCode() {
  // Gives 0 as long as no answer header has arrived, which tells a failed send from an HTTP
  // status.
  if (!FpRequest || !FpRequest->Sent) return 0;
  return FpRequest->Response.StatusCode;
}

bool TVAZaWinHTTPReqResp::InternalOpenSession() {
  if (!TVAZaWinReqResp::InternalOpenSession()) return false;
  FpSession = std::make_unique<TSessionHandle>();
  FpSession->UserAgent = "WinHTTP VAZa/1.0";
  if (!ProxyHost.empty()) {
    FpSession->Proxy.Host = ProxyHost;
    long port = 0;
    // A port that is no number from 1 to 65535 leaves the proxy's default port in place.
    if (ParseInt(ProxyPort, port) && port > 0 && port <= 65535) FpSession->Proxy.Port = static_cast<uint16_t>(port);
    FpSession->Proxy.Bypass = "localhost";
  }
  return true;
}

bool TVAZaWinHTTPReqResp::InternalOpenConnection() {
  if (!TVAZaWinReqResp::InternalOpenConnection()) return false;
  FpConnection = std::make_unique<TConnectionHandle>();
  FpConnection->Host = Host();
  FpConnection->Port = PortNumber();
  return true;
}

bool TVAZaWinHTTPReqResp::InternalOpenRequest() {
  if (!TVAZaWinReqResp::InternalOpenRequest()) return false;
  FpRequest = std::make_unique<TRequestHandle>();
  // The method, URI and scheme are copied at this moment; a later SetURL or SetMethod does not
  // reach a request already opened, which is why a redirection opens a new one.
  FpRequest->Method = Method();
  FpRequest->URI = URI();
  FpRequest->Secure = UseSSL();
  return true;
}

bool TVAZaWinHTTPReqResp::SetConnectionTimeOut() {
  if (!TVAZaWinReqResp::SetConnectionTimeOut()) return false;
  // One value serves all three timeouts. Zero or a negative value keeps the platform layer's
  // defaults.
  if (TimeOut > 0) FpSession->Timeouts = {TimeOut, TimeOut, TimeOut};
  return true;
}

bool TVAZaWinHTTPReqResp::SetConnectionSSL() {
  if (!TVAZaWinReqResp::SetConnectionSSL()) return false;
  // For plain http the session keeps its default version, whatever SSLType says.
  if (UseSSL()) FpSession->Tls = TlsVersionOf(SSLType);
  return true;
}

bool TVAZaWinHTTPReqResp::SetConnectionCertificate() {
  if (!TVAZaWinReqResp::SetConnectionCertificate()) return false;
  if (UseCertificate()) FpRequest->Certificate = ClientCertificateOf(CertContext);
  return true;
}

bool TVAZaWinHTTPReqResp::SetConnectionSecurityFlags() {
  // The server certificate stays verified: no flag relaxes it.
  return TVAZaWinReqResp::SetConnectionSecurityFlags();
}

bool TVAZaWinHTTPReqResp::SetProxyUser() {
  if (!TVAZaWinReqResp::SetProxyUser()) return false;
  // A blank user means no proxy login, and the password is then ignored. The connection handle
  // exists here because OpenConnection runs before OpenRequest.
  if (!util::Trim(ProxyUser).empty()) {
    FpConnection->ProxyUser = ProxyUser;
    if (!util::Trim(ProxyPass).empty()) FpConnection->ProxyPass = ProxyPass;
  }
  return true;
}

bool TVAZaWinHTTPReqResp::SetHeaderReq() { return TVAZaWinReqResp::SetHeaderReq(); }

bool TVAZaWinHTTPReqResp::SendData(const std::string& data) {
  if (!TVAZaWinReqResp::SendData(data)) return false;
  // The headers travel with the send.
  const std::string headers = CalculateHeaderReq();
  // The whole exchange happens in this call, including the receipt of the body; the later steps
  // only read what it stored.
  const bool ok = PerformRequest(SplitLines(headers), data);
  // An abort during the exchange is reported as such, instead of as the send failure that ok would
  // lead to.
  CheckNotAborted();
  return ok;
}

// ---- TDFeHttpWinHttp ------------------------------------------------------------------------

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ssl) : TDFeSSLHttpClass(ssl) {
  // The engine is chosen once, at construction, and kept for the life of this provider.
  if (ssl.SSLHttpLib() == TSSLHttpLib::httpWinINet)
    FWinHTTPReqResp = std::make_unique<TVAZaWinINetReqResp>();
  else
    FWinHTTPReqResp = std::make_unique<TVAZaWinHTTPReqResp>();
}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpWinHttp::NewInstance(TDFeSSL& ssl) const {
  return std::make_unique<TDFeHttpWinHttp>(ssl);
}

void TDFeHttpWinHttp::ConfigConnection() {
  TDFeSSLHttpClass::ConfigConnection();
  auto& e = *FWinHTTPReqResp;
  // Must come first: it would wipe the method, headers, certificate and body set below.
  e.Clear();
  e.ProxyHost = FpDFeSSL.ProxyHost;
  e.ProxyPort = FpDFeSSL.ProxyPort;
  e.ProxyUser = FpDFeSSL.ProxyUser;
  e.ProxyPass = FpDFeSSL.ProxyPass;
  e.SetURL(URL);
  e.SetMethod(Method);
  e.MimeType = MimeType;
  e.SOAPAction = SoapAction;
  // The facade's lines go in before the engine's own; CalculateHeaderReq later replaces a line
  // with the same name instead of adding a second one.
  for (const auto& l : HeaderReq.Lines()) e.HeaderReq().Add(l);
  // The engine only borrows this pointer, so the context has to stay alive until Execute has built
  // the request from it.
  e.CertContext = FpDFeSSL.UseCertificateHTTP ? FpDFeSSL.GetCertContextWinApi() : nullptr;
  e.SSLType = FpDFeSSL.SSLType;
  e.TimeOut = FpDFeSSL.TimeOut;
  e.CABundle = FpDFeSSL.CABundle;
  if (!DataReq.empty()) e.Data = DataReq;
}

void TDFeHttpWinHttp::Execute() {
  TDFeSSLHttpClass::Execute();
  auto& e = *FWinHTTPReqResp;
  try {
    e.Execute(DataResp);
  } catch (...) {
    // The codes are copied on failure as well, because GetLastErrorDesc builds its text from
    // InternalErrorCode after the exception.
    HTTPResultCode = e.HttpResultCode();
    InternalErrorCode = e.InternalErrorCode();
    throw;
  }
  HTTPResultCode = e.HttpResultCode();
  InternalErrorCode = e.InternalErrorCode();
  HeaderResp.Clear();
  for (const auto& l : e.HeaderResp().Lines()) HeaderResp.Add(l);
}

void TDFeHttpWinHttp::Abortar() { FWinHTTPReqResp->Abortar(); }

std::string TDFeHttpWinHttp::GetLastErrorDesc() {
  return FWinHTTPReqResp->GetWinInetError(static_cast<uint32_t>(InternalErrorCode));
}

}  // namespace dfe
