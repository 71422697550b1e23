#pragma once
// The WinINet roads: the request engine's WinINet implementation (selected by
// httpWinINet through TDFeHttpWinHttp) and the provider over the SOAP HTTP
// transport component (httpIndy).
#include <functional>
#include <memory>
#include <string>

#include "dfe/ssl/facade.h"
#include "dfe/ssl/providers/http_winhttp.h"
#include "platform/http/http_client.h"

namespace dfe {

class TVAZaWinINetReqResp : public TVAZaWinReqResp {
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

// The SOAP HTTP transport component: one POST of a SOAP request, with a hook
// that reaches the request after it is prepared and before it goes out.
class THTTPReqResp {
public:
  using TBeforePostEvent = std::function<void(THTTPReqResp& Sender, platform::http::THttpRequest& Data)>;

  std::string Proxy;  // "host:port"
  std::string UserName, Password;
  std::string URL;
  std::string SoapAction;
  bool UseUTF8InHeader = false;
  int ConnectTimeout = 0, SendTimeout = 0, ReceiveTimeout = 0;
  std::string CABundle;  // PEM roots trusted besides the system store
  TBeforePostEvent OnBeforePost;

  // Posts Request; the answer body goes into Response. Raises EVAZaDFeException
  // when the transport fails; an HTTP error status is not a failure here.
  void Execute(const std::string& Request, std::string& Response);
  // Puts the component's content type on a request that names none.
  void CheckContentType(platform::http::THttpRequest& Data);
  // Ends the exchange in progress; callable from another thread.
  void Abort() { FHttp.Abort(); }

  int StatusCode() const { return FStatusCode; }
  uint32_t LastError() const { return FLastError; }

private:
  platform::http::THttpClient FHttp;
  int FStatusCode = 0;
  uint32_t FLastError = 0;
};

class TDFeHttpIndy : public TDFeSSLHttpClass {
public:
  explicit TDFeHttpIndy(TDFeSSL& ssl);
  ~TDFeHttpIndy() override;
  const char* ClassName() const override { return "TDFeHttpIndy"; }
  std::unique_ptr<TDFeSSLHttpClass> NewInstance(TDFeSSL& ssl) const override;

  void ConfigConnection() override;
  void Execute() override;
  void Abortar() override;

private:
  void OnBeforePost(THTTPReqResp& Sender, platform::http::THttpRequest& Data);

  std::unique_ptr<THTTPReqResp> FIndyReqResp;
  std::string FMimeType;
};

}  // namespace dfe
