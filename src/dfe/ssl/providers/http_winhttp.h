#pragma once
// The main road's HTTP provider. A request engine runs one exchange as a fixed
// sequence of steps (session, connection, request, send, receive, redirections,
// close); the WinHTTP and WinINet implementations run those steps over the
// platform HTTP layer, and TDFeHttpWinHttp makes the engine a provider of the
// security facade.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dfe/ssl/facade.h"
#include "platform/http/http_client.h"
#include "platform/util/exceptions.h"

namespace dfe {

class EVAZaWinReqResp : public platform::util::EVAZaException {
public:
  using platform::util::EVAZaException::EVAZaException;
};

// Header lines "Name: value". Adding replaces the first line that begins with
// the name; lookup by prefix gives the trimmed text after the first ":".
class TVAZaHTTPHeader {
public:
  void AddHeader(const std::string& name, const std::string& value);
  void Insert(const std::string& line) { lines_.insert(lines_.begin(), line); }
  void Add(const std::string& line) { lines_.push_back(line); }
  std::string GetHeaderValue(const std::string& prefix) const;
  void SetText(const std::string& text);  // one line per CR LF (or LF)
  std::string Text() const;               // each line followed by CR LF
  void Clear() { lines_.clear(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>& Lines() { return lines_; }

private:
  std::vector<std::string> lines_;
};

class TVAZaWinReqResp {
public:
  TVAZaWinReqResp();
  virtual ~TVAZaWinReqResp();
  TVAZaWinReqResp(const TVAZaWinReqResp&) = delete;
  TVAZaWinReqResp& operator=(const TVAZaWinReqResp&) = delete;

  void Clear();
  // One full exchange; the answer body of the last repetition ends up in Resp.
  void Execute(std::string& Resp);
  void Execute(const std::string& DataToPost, std::string& AResp);
  // Ends the exchange in progress; callable from another thread.
  virtual void Abortar();
  // Description of a transport error code: "Erro: <code> - <text>", or empty.
  virtual std::string GetWinInetError(uint32_t ErrorCode);

  // Not owned; null = no client certificate.
  const TCertContext* CertContext = nullptr;
  TVAZaHTTPHeader& HeaderReq() { return FHeaderReq; }
  TVAZaHTTPHeader& HeaderResp() { return FHeaderResp; }
  int Redirections() const { return FRedirections; }
  int InternalErrorCode() const { return FInternalErrorCode; }
  int HttpResultCode() const { return FHttpResultCode; }
  bool EncodeDataToUTF8 = false;
  std::string LogFile;
  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& v);
  std::string SOAPAction;
  std::string MimeType;
  std::string Charsets;
  std::string Data;
  std::string ProxyHost, ProxyPass, ProxyPort, ProxyUser;
  TSSLType SSLType = TSSLType::LT_all;
  int TimeOut = 10000;
  // PEM roots trusted besides the system store (the authorities' chains).
  std::string CABundle;
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& v);
  const std::string& URI() const { return FURI; }
  const std::string& Prot() const { return FProt; }
  const std::string& Host() const { return FHost; }
  const std::string& Port() const { return FPort; }
  uint16_t PortNumber() const;
  std::string ProxyHostAndPort() const;

  // The header block the request goes out with (also inserts the Host line).
  std::string CalculateHeaderReq();

protected:
  // What stands for the stack's handles: the platform layer runs the whole
  // exchange at once, so the handles keep what each step contributed.
  struct TSessionHandle {
    std::string UserAgent;
    platform::http::TProxy Proxy;
    platform::http::TTimeouts Timeouts;
    platform::http::TTlsVersion Tls = platform::http::TTlsVersion::Default;
  };
  struct TConnectionHandle {
    std::string Host;
    uint16_t Port = 0;
    std::string ProxyUser, ProxyPass;
  };
  struct TRequestHandle {
    std::string Method, URI;
    bool Secure = false;
    platform::http::TClientCertificate Certificate;
    std::vector<std::string> Headers;  // added before the send
    bool Sent = false;
    platform::http::THttpResponse Response;
    size_t Read = 0;
  };

  virtual int GetLastHttpResultCode();
  virtual bool IsConnectionActive();
  virtual void InitExecute();
  virtual bool InternalOpenSession();
  virtual bool InternalOpenConnection();
  virtual bool InternalOpenRequest();
  virtual bool SetHeaderReq();
  virtual bool SendData(const std::string& data);
  virtual bool ReceiveResponse();
  virtual int ReadData(char* buffer, int size);
  virtual bool SetConnectionTimeOut();
  virtual bool SetConnectionSSL();
  virtual bool SetConnectionCertificate();
  virtual bool SetConnectionSecurityFlags();
  virtual bool SetProxyUser();
  virtual void CloseConnection();
  // The system's message table; the built-in texts stand in where it has none.
  virtual std::string SystemMessage(uint32_t code);

  void CheckNotAborted();
  void UpdateResultCodes();
  void DoLog(const std::string& text);
  bool UseSSL() const;
  bool UseCertificate() const;
  // Runs the exchange prepared in the handles with these headers and body;
  // false (with the last error set) when no answer came back.
  bool PerformRequest(const std::vector<std::string>& headers, const std::string& data);
  void SetLastError(uint32_t code) { FLastError = code; }

  std::unique_ptr<TSessionHandle> FpSession;
  std::unique_ptr<TConnectionHandle> FpConnection;
  std::unique_ptr<TRequestHandle> FpRequest;
  platform::http::THttpClient FHttp;
  std::atomic<bool> FAborted{false};
  uint32_t FLastError = 0;

private:
  void OpenSession();
  void OpenConnection();
  void OpenRequest();
  void Send();
  void Receive(std::string& Resp);
  void CheckProxyParams();
  void FindIEProxy();
  bool IsHttpRedirection();
  void AdjustForRedirection();
  [[noreturn]] void Falha(const char* fmt);

  TVAZaHTTPHeader FHeaderReq;
  TVAZaHTTPHeader FHeaderResp;
  int FRedirections = 0;
  int FInternalErrorCode = 0;
  int FHttpResultCode = 0;
  std::string FMethod = "GET";
  std::string FURL, FURI, FProt, FHost, FPort;
};

class TVAZaWinHTTPReqResp : public TVAZaWinReqResp {
protected:
  int GetLastHttpResultCode() override;
  bool InternalOpenSession() override;
  bool InternalOpenConnection() override;
  bool InternalOpenRequest() override;
  bool SetHeaderReq() override;
  bool SendData(const std::string& data) override;
  bool SetConnectionTimeOut() override;
  bool SetConnectionSSL() override;
  bool SetConnectionCertificate() override;
  bool SetConnectionSecurityFlags() override;
  bool SetProxyUser() override;
};

// The facade's provider over the engine (WinHTTP, or WinINet for httpWinINet).
class TDFeHttpWinHttp : public TDFeSSLHttpClass {
public:
  explicit TDFeHttpWinHttp(TDFeSSL& ssl);
  ~TDFeHttpWinHttp() override;
  const char* ClassName() const override { return "TDFeHttpWinHttp"; }
  std::unique_ptr<TDFeSSLHttpClass> NewInstance(TDFeSSL& ssl) const override;

  void ConfigConnection() override;
  std::string GetLastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

  TVAZaWinReqResp& WinHTTPReqResp() { return *FWinHTTPReqResp; }

private:
  std::unique_ptr<TVAZaWinReqResp> FWinHTTPReqResp;
};

// Shared by the transports: the engine's value of a TLS choice.
platform::http::TTlsVersion TlsVersionOf(TSSLType t);
// A certificate context as the HTTP layer takes it.
platform::http::TClientCertificate ClientCertificateOf(const TCertContext* ctx);

}  // namespace dfe
