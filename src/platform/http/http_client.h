#pragma once
// One HTTP(S) exchange per call, over libcurl, with what the SOAP transports
// ask of the platform: time-outs, a proxy with user and password, the TLS
// version, request headers sent as given, the client certificate, and the
// answer's status, headers and body. Failures are reported as the Windows
// error numbers of http_errors.h, never as exceptions.
//
// The server certificate is always verified against the system store plus
// an optional CA bundle file. Redirections are reported, not followed. The
// layer writes no log; HeaderLinesForLog() masks credentials for callers that do.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/client_certificate.h"
#include "platform/http/http_errors.h"

namespace platform::http {

// Protocol choice. Default lets the TLS library negotiate within its own
// policy; every other member allows exactly that one version.
enum class TTlsVersion { Default, SSLv2, SSLv3, TLSv1_0, TLSv1_1, TLSv1_2, TLSv1_3 };

// Whether the TLS library offers the version at all (SSL 2 and 3 are not built in).
bool TlsVersionSupported(TTlsVersion v);

// Milliseconds; 0 or less gives the Windows stack's defaults (60 s, 30 s, 30 s),
// so a request never waits without limit.
struct TTimeouts {
  int ConnectMs = 0;  // name resolution, TCP connection and TLS handshake
  int SendMs = 0;     // longest wait without a byte of the body going out
  int ReceiveMs = 0;  // longest wait without a byte of the answer coming in
};

struct TProxy {
  std::string Host;      // empty = no proxy (the environment is never consulted)
  uint16_t Port = 0;     // 0 = 80
  std::string User;      // empty = no proxy authentication
  std::string Password;
  std::string Bypass;    // hosts reached directly, comma-separated ("localhost")
};

struct THttpRequest {
  std::string Method = "GET";          // "POST" sends Body; any other verb goes as given
  std::string URL;                     // http:// or https:// only
  std::vector<std::string> Headers;    // "Name: value" lines, sent as given, in order
  std::string Body;                    // bytes
  std::string UserAgent;               // empty = no User-Agent header
  TTimeouts Timeouts;
  TProxy Proxy;
  TTlsVersion TlsVersion = TTlsVersion::Default;
  std::string CABundleFile;            // PEM roots trusted besides the system store
  TClientCertificate Certificate;      // Empty() = none
  // Downloads: each piece of the body goes here instead of into Body; false
  // ends the exchange as cancelled.
  std::function<bool(std::string_view piece)> OnData;
  // After each piece: body bytes so far and the announced length (-1 when none).
  std::function<void(int64_t received, int64_t total)> OnProgress;
};

struct THttpResponse {
  uint32_t ErrorCode = 0;              // 0: the exchange completed (whatever the status)
  std::string ErrorDetail;             // the library's own words, for traces
  int StatusCode = 0;                  // 0 when no answer was read
  std::vector<std::string> HeaderLines;  // status line first, without line ends
  std::string Body;                    // bytes; what arrived so far after a failure

  bool Ok() const { return ErrorCode == 0; }
  // The header lines, each followed by CR LF.
  std::string HeaderText() const;
  // Value of the first header of that name (case-insensitive), trimmed; empty when absent.
  std::string Header(std::string_view name) const;
  // 301, 302, 303, 307 or 308.
  bool IsRedirect() const;
};

// Header lines with the values of Authorization and Proxy-Authorization masked.
std::vector<std::string> HeaderLinesForLog(const std::vector<std::string>& lines);

// The proxy of the environment (https_proxy, then http_proxy, either case) as
// "host:port" or "host"; empty when none is set.
std::string SystemProxy();

// One handle; reusable for any number of requests, one at a time. Distinct
// handles may run on distinct threads at once.
class THttpClient {
public:
  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // Runs one exchange and blocks until the answer is read or it fails.
  // Every connection is new and closed afterwards.
  THttpResponse Execute(const THttpRequest& request);

  // Callable from any thread: ends the exchange in progress (or the next one)
  // with kErrOperationCancelled.
  void Abort();

private:
  void* easy_;
  void* multi_;
  std::atomic<bool> abort_{false};
};

}  // namespace platform::http
