/*
 * Runs one HTTP exchange on a libcurl easy handle, driven through a multi handle by a loop in
 * Execute. While the loop runs, libcurl calls back: OnSslContext prepares the TLS context,
 * OnHeader and OnBody collect the answer, and two TLS callbacks note what the server asked for or
 * refused. They share one TExchange on Execute's stack, so the transfer must be detached from the
 * multi handle before Execute returns. MapError then turns libcurl's result and those notes into a
 * Windows error number.
 */
#include "platform/http/http_client.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/util/exceptions.h"
#include "platform/util/text/text.h"

namespace platform::http {

namespace util = platform::util;
using Clock = std::chrono::steady_clock;

namespace {

// The Windows stack's own defaults, used for a time-out of 0.
constexpr int kDefaultConnectMs = 60000;
constexpr int kDefaultSendMs = 30000;
constexpr int kDefaultReceiveMs = 30000;
// How often the exchange loop looks at the clock and the abort flag.
constexpr int kPollMs = 50;

// Runs curl_global_init once per process, however many clients are constructed at the same time on
// different threads.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The slot under which a TExchange hangs on an SSL_CTX. It is reserved once per process on first
// use, so the writer and both readers agree on the number.
int CtxIndex() {
  static const int idx = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return idx;
}

// What one exchange learns along the way, beyond libcurl's result code.
struct TExchange {
  const THttpRequest* req = nullptr;
  THttpResponse* resp = nullptr;
  void* easy = nullptr;
  // Compared between turns of the loop in Execute: a change restarts the quiet-time clock, and 0
  // means that the answer has not begun.
  int64_t received = 0;            // header and body bytes
  int64_t bodyReceived = 0;
  bool serverAskedCert = false;    // a CertificateRequest came and we had no certificate
  int fatalAlert = -1;             // description of a fatal TLS alert from the server
  std::string setupDetail;         // why the TLS context could not be prepared
};

// Cuts at ":" or ";" because a request line may also take libcurl's "Name;" form for an empty
// header. A line with neither comes back whole, trimmed.
std::string HeaderName(std::string_view line) {
  size_t colon = line.find_first_of(":;");
  return util::Trim(line.substr(0, colon == std::string_view::npos ? line.size() : colon));
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& l : lines)
    if (util::SameText(HeaderName(l), name)) return true;
  return false;
}

// Returning anything but the full size makes libcurl stop with CURLE_WRITE_ERROR, which MapError
// reports as cancelled. With OnData set, the response's Body stays empty whatever the status.
size_t OnBody(char* data, size_t size, size_t n, void* p) {
  auto* ex = static_cast<TExchange*>(p);
  ex->received += static_cast<int64_t>(size * n);
  ex->bodyReceived += static_cast<int64_t>(size * n);
  if (ex->req->OnData) {
    if (!ex->req->OnData(std::string_view(data, size * n))) return 0;  // libcurl ends with a write error
  } else {
    ex->resp->Body.append(data, size * n);
  }
  if (ex->req->OnProgress) {
    // Stays -1 when the answer announces no length, and is passed on like that.
    curl_off_t total = -1;
    curl_easy_getinfo(static_cast<CURL*>(ex->easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    ex->req->OnProgress(ex->bodyReceived, total);
  }
  return size * n;
}

size_t OnHeader(char* data, size_t size, size_t n, void* p) {
  auto* ex = static_cast<TExchange*>(p);
  std::string_view line(data, size * n);
  ex->received += static_cast<int64_t>(line.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // An interim answer (100 Continue) is followed by the real one: keep the last block.
  if (util::StartsStr("HTTP/", line)) ex->resp->HeaderLines.clear();
  // The blank line that ends a header block is empty after trimming and is not kept, though its
  // bytes were counted above.
  if (!line.empty()) ex->resp->HeaderLines.emplace_back(line);
  return size * n;
}

// Installed only when the request has no certificate, and called by OpenSSL when the server asks
// for one. It receives just the SSL object, so the exchange is found through the context's slot.
int OnClientCertRequested(SSL* ssl, X509**, EVP_PKEY**) {
  if (auto* ex = static_cast<TExchange*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), CtxIndex())))
    ex->serverAskedCert = true;
  return 0;  // go on without one; the server decides
}

// For an alert, ret holds the level in its high byte and the description in its low byte. With ret
// = 0x0228 the level is 2 (fatal) and fatalAlert becomes 40, a handshake failure. Warnings, such
// as an orderly close, are ignored.
void OnTlsInfo(const SSL* ssl, int where, int ret) {
  if (!(where & SSL_CB_READ_ALERT) || (ret >> 8) != SSL3_AL_FATAL) return;
  if (auto* ex = static_cast<TExchange*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), CtxIndex())))
    ex->fatalAlert = ret & 0xff;
}

// Called by libcurl before the handshake, once its own settings are in the context. An error code
// returned here ends the transfer and comes back as its result; setupDetail gives the reason,
// which Execute prefers to libcurl's text.
CURLcode OnSslContext(CURL*, void* sslctx, void* p) {
  auto* ex = static_cast<TExchange*>(p);
  auto* ctx = static_cast<SSL_CTX*>(sslctx);
  SSL_CTX_set_ex_data(ctx, CtxIndex(), ex);
  SSL_CTX_set_info_callback(ctx, OnTlsInfo);
  // The authorities' roots are not in the system store: add the bundle to it.
  if (!ex->req->CABundleFile.empty()) {
    ERR_clear_error();
    if (X509_STORE_load_file(SSL_CTX_get_cert_store(ctx), ex->req->CABundleFile.c_str()) != 1) {
      ex->setupDetail = "CA bundle unreadable: " + ex->req->CABundleFile;
      return CURLE_SSL_CACERT_BADFILE;
    }
  }
  if (ex->req->Certificate.Empty()) {
    SSL_CTX_set_client_cert_cb(ctx, OnClientCertRequested);
  } else if (!ex->req->Certificate.Install(ctx)) {
    ex->setupDetail = "client certificate refused by the TLS library";
    return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

// A plain CURL_SSLVERSION_TLSv1_x is only a lower bound, so the matching MAX value is added to pin
// that one version. TLSv1_2 without it would also let the library negotiate 1.3.
long CurlSslVersion(TTlsVersion v) {
  switch (v) {
    case TTlsVersion::Default: return CURL_SSLVERSION_DEFAULT;
    case TTlsVersion::SSLv2: return CURL_SSLVERSION_SSLv2;
    case TTlsVersion::SSLv3: return CURL_SSLVERSION_SSLv3;
    case TTlsVersion::TLSv1_0: return static_cast<long>(CURL_SSLVERSION_TLSv1_0) | CURL_SSLVERSION_MAX_TLSv1_0;
    case TTlsVersion::TLSv1_1: return static_cast<long>(CURL_SSLVERSION_TLSv1_1) | CURL_SSLVERSION_MAX_TLSv1_1;
    case TTlsVersion::TLSv1_2: return static_cast<long>(CURL_SSLVERSION_TLSv1_2) | CURL_SSLVERSION_MAX_TLSv1_2;
    case TTlsVersion::TLSv1_3: return static_cast<long>(CURL_SSLVERSION_TLSv1_3) | CURL_SSLVERSION_MAX_TLSv1_3;
  }
  return CURL_SSLVERSION_DEFAULT;
}

// Called only after libcurl has reported a failed verification. X509_V_OK therefore does not mean
// success here: the chain was good and the host name was what failed.
uint32_t VerifyResultToError(long verify) {
  switch (verify) {
    // libcurl checks the host name itself after a good chain and marks a
    // mismatch as "unspecified".
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return kErrCertCNInvalid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return kErrCertDateInvalid;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA:
      return kErrInvalidCA;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
      return kErrCertRevFailed;
    default:
      return kErrSecureFailure;
  }
}

// Reads further details from the easy handle, so it has to run before the handle is reset.
uint32_t MapError(CURLcode code, CURL* easy, const TExchange& ex) {
  auto tlsFault = [&]() -> uint32_t {
    // A request for a certificate that went unanswered is the likelier cause of a failed
    // handshake, so it takes precedence over the general TLS error.
    if (ex.serverAskedCert) return kErrClientAuthCertNeeded;
    return kErrSecureChannel;
  };
  switch (code) {
    case CURLE_OK: return kErrOk;
    case CURLE_OPERATION_TIMEDOUT: return kErrTimeout;
    case CURLE_URL_MALFORMAT: return kErrInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kErrNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kErrCannotConnect;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return kErrOperationCancelled;
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verify = X509_V_OK;
      curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
      return VerifyResultToError(verify);
    }
    case CURLE_SSL_CACERT_BADFILE: return kErrInvalidCA;
    case CURLE_SSL_CERTPROBLEM: return kErrClientCertNoPrivateKey;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_NOT_BUILT_IN:
      return tlsFault();
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: {
      // With TLS 1.3 a refused client certificate shows only when reading.
      if (ex.serverAskedCert || ex.fatalAlert >= 0) return tlsFault();
      long osErr = 0;
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErr);
      return osErr == ECONNRESET ? kErrConnectionReset : kErrConnectionError;
    }
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return kErrConnectionError;
    case CURLE_WEIRD_SERVER_REPLY: return kErrInvalidServerResponse;
    // Also reached when the loop itself fails, since Execute reports that as CURLE_FAILED_INIT.
    default: return kErrInternal;
  }
}

}  // namespace

// Answers from the OpenSSL build macros at compile time. Execute does not ask here; it relies on
// libcurl accepting or refusing the version.
bool TlsVersionSupported(TTlsVersion v) {
  switch (v) {
    case TTlsVersion::SSLv2: return false;
#ifdef OPENSSL_NO_SSL3
    case TTlsVersion::SSLv3: return false;
#endif
#ifdef OPENSSL_NO_TLS1
    case TTlsVersion::TLSv1_0: return false;
#endif
#ifdef OPENSSL_NO_TLS1_1
    case TTlsVersion::TLSv1_1: return false;
#endif
    default: return true;
  }
}

std::string THttpResponse::HeaderText() const {
  std::string s;
  for (const auto& l : HeaderLines) s += l + "\r\n";
  return s;
}

std::string THttpResponse::Header(std::string_view name) const {
  for (const auto& l : HeaderLines) {
    size_t colon = l.find(':');
    if (colon != std::string::npos && util::SameText(util::Trim(std::string_view(l).substr(0, colon)), name))
      return util::Trim(std::string_view(l).substr(colon + 1));
  }
  return {};
}

bool THttpResponse::IsRedirect() const {
  return StatusCode == 301 || StatusCode == 302 || StatusCode == 303 || StatusCode == 307 ||
         StatusCode == 308;
}

// Masked lines are rebuilt from the trimmed name, so "authorization:Basic abc" becomes
// "authorization: ***". All others are copied unchanged, and the order and number of lines stay
// the same.
std::vector<std::string> HeaderLinesForLog(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const auto& l : lines) {
    std::string name = HeaderName(l);
    if (util::SameText(name, "Authorization") || util::SameText(name, "Proxy-Authorization"))
      out.push_back(name + ": ***");
    else
      out.push_back(l);
  }
  return out;
}

std::string SystemProxy() {
  for (const char* var : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string_view s(v);
    if (size_t p = s.find("://"); p != std::string_view::npos) s.remove_prefix(p + 3);
    if (size_t p = s.find('/'); p != std::string_view::npos) s = s.substr(0, p);
    // Credentials in the variable are not ours to pass around.
    if (size_t p = s.rfind('@'); p != std::string_view::npos) s.remove_prefix(p + 1);
    return std::string(s);
  }
  return {};
}

THttpClient::THttpClient() {
  GlobalInit();
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  if (!easy_ || !multi_) {
    // The destructor does not run when a constructor throws, so whichever handle was created is
    // released by hand.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    throw util::EVAZaException("Falha ao iniciar a biblioteca HTTP");
  }
}

THttpClient::~THttpClient() {
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_easy_cleanup(static_cast<CURL*>(easy_));
}

void THttpClient::Abort() {
  // The flag is set before the wake-up, so the loop finds it when its poll returns early.
  // curl_multi_wakeup is the one multi function meant to be called from another thread during a
  // transfer.
  abort_ = true;
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

THttpResponse THttpClient::Execute(const THttpRequest& rq) {
  THttpResponse resp;
  auto* easy = static_cast<CURL*>(easy_);
  auto* multi = static_cast<CURLM*>(multi_);
  // Clears the flag on every way out, early returns included, so one Abort() affects at most one
  // call. A flag set before the call survives until the loop looks at it.
  struct AbortReset {
    std::atomic<bool>& f;
    ~AbortReset() { f = false; }
  } abortReset{abort_};

  if (!rq.Certificate.Empty() && rq.Certificate.ErrorCode() != 0) {
    resp.ErrorCode = rq.Certificate.ErrorCode();
    resp.ErrorDetail = rq.Certificate.ErrorDetail();
    return resp;
  }
  if (rq.URL.empty()) {
    resp.ErrorCode = kErrInvalidUrl;
    return resp;
  }

  TExchange ex;
  ex.req = &rq;
  ex.resp = &resp;
  ex.easy = easy;
  char errbuf[CURL_ERROR_SIZE] = {};

  // Nothing of an earlier request survives into this one.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
  // Keeps libcurl from using signals for its time-outs, which would not suit clients running on
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_URL, rq.URL.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Together with FRESH_CONNECT this gives each request its own handshake, so OnSslContext runs
  // with this request's certificate and CA bundle.
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &ex);
  if (!rq.UserAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, rq.UserAgent.c_str());

  // Server verification stays on whatever the request says.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // A resumed session could carry another request's client certificate, and a
  // cached store would keep another request's CA bundle.
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &ex);
  if (curl_easy_setopt(easy, CURLOPT_SSLVERSION, CurlSslVersion(rq.TlsVersion)) != CURLE_OK) {
    resp.ErrorCode = kErrSecureChannel;
    resp.ErrorDetail = "TLS version not offered by the library";
    return resp;
  }

  const int connectMs = rq.Timeouts.ConnectMs > 0 ? rq.Timeouts.ConnectMs : kDefaultConnectMs;
  const int sendMs = rq.Timeouts.SendMs > 0 ? rq.Timeouts.SendMs : kDefaultSendMs;
  const int receiveMs = rq.Timeouts.ReceiveMs > 0 ? rq.Timeouts.ReceiveMs : kDefaultReceiveMs;
  // Only this limit is handed to libcurl; the send and receive limits are watched by the loop
  // below.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));

  // An empty proxy also keeps libcurl away from the environment's proxy variables.
  std::string proxy = rq.Proxy.Host.empty()
                          ? std::string()
                          : rq.Proxy.Host + ":" + std::to_string(rq.Proxy.Port ? rq.Proxy.Port : 80);
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  if (!proxy.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Keeps the proxy's answer to CONNECT away from OnHeader, so HeaderLines holds only what the
    // server itself sent.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!rq.Proxy.Bypass.empty()) curl_easy_setopt(easy, CURLOPT_NOPROXY, rq.Proxy.Bypass.c_str());
    if (!util::Trim(rq.Proxy.User).empty()) {
      curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, rq.Proxy.User.c_str());
      curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, rq.Proxy.Password.c_str());
      // Lets libcurl choose among the methods the proxy offers in its 407 answer.
      curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
  }

  // The caller's lines go out as given; libcurl's own Accept, Expect and form
  // Content-Type are suppressed so nothing is added or doubled.
  curl_slist* headers = nullptr;
  auto addHeader = [&](const std::string& line) {
    std::string l = line;
    // "Name:" alone would remove the header; "Name;" sends it empty.
    if (size_t c = l.find(':'); c != std::string::npos && util::Trim(l.substr(c + 1)).empty())
      l = util::TrimRight(l.substr(0, c)) + ";";
    // libcurl copies the string, so the local may go out of scope. If the append fails it returns
    // null, and the list built so far is kept.
    if (curl_slist* n = curl_slist_append(headers, l.c_str())) headers = n;
  };
  for (const auto& l : rq.Headers) addHeader(l);
  // A bare "Accept:" tells libcurl to leave the header out. These three bypass addHeader, which
  // would turn them into "Accept;" and so on and send them empty.
  if (!HasHeader(rq.Headers, "Accept")) headers = curl_slist_append(headers, "Accept:");
  if (!HasHeader(rq.Headers, "Expect")) headers = curl_slist_append(headers, "Expect:");
  if (!HasHeader(rq.Headers, "Content-Type")) headers = curl_slist_append(headers, "Content-Type:");
  // libcurl keeps only the pointer, so the list is freed after the transfer has been detached.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  const std::string method = util::UpperCase(rq.Method.empty() ? std::string("GET") : rq.Method);
  // A GET with a body falls through to the last branch and goes out as a POST transfer with the
  // verb replaced. So does a DELETE without a body, with length 0.
  if (method == "GET" && rq.Body.empty()) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    // Sends HEAD and stops libcurl waiting for a body that the announced length would suggest. A
    // Body in the request is not sent.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The bytes are not copied, so the request must stay unchanged during the call. The explicit
    // size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, rq.Body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.Body.size()));
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // The exchange runs in our own loop so that the send and receive time-outs
  // (quiet time, as the Windows stacks count them) and Abort() are seen promptly.
  CURLcode result = CURLE_OK;
  bool finished = false;
  curl_multi_add_handle(multi, easy);
  Clock::time_point lastMove = Clock::now();
  // -1 cannot equal a real count, so the first comparison counts as movement.
  int64_t lastSent = -1, lastReceived = -1;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
      if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
        result = m->data.result;
        finished = true;
      }
    // Tested before the abort flag: an exchange that has already completed keeps its result even
    // if Abort() came in the same turn.
    if (finished || running == 0) break;
    if (abort_) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_off_t ready = 0, sent = 0;
    // Stays 0 until connection and TLS handshake are done, which holds the quiet-time clock back
    // during that phase.
    curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &ready);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    auto now = Clock::now();
    if (ready == 0 || sent != lastSent || ex.received != lastReceived) {
      // Still connecting (the connect time-out runs inside libcurl), or bytes moved.
      lastMove = now;
      lastSent = sent;
      lastReceived = ex.received;
    } else {
      // The send limit applies while body bytes are outstanding and nothing has been answered.
      // With a body of 1000 bytes, 400 sent and 0 received use sendMs; after all 1000 are sent, or
      // once a first answer byte arrives, receiveMs counts.
      bool sending = ex.received == 0 && sent < static_cast<curl_off_t>(rq.Body.size());
      auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastMove).count();
      if (quiet >= (sending ? sendMs : receiveMs)) {
        result = CURLE_OPERATION_TIMEDOUT;
        snprintf(errbuf, sizeof errbuf, "no data %s for %lld ms", sending ? "sent" : "received",
                 static_cast<long long>(quiet));
        break;
      }
    }
    // Returns early on socket activity or a wake-up from Abort(). Otherwise the clock is read
    // again after 50 ms, so a time-out may be noticed about that much late.
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
  // Ends a transfer that is still running after a time-out or abort. It must come before the
  // header list is freed and before ex and errbuf leave scope.
  curl_multi_remove_handle(multi, easy);
  curl_slist_free_all(headers);

  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  long connectStatus = 0;
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
  resp.StatusCode = static_cast<int>(status);
  resp.ErrorCode = MapError(result, easy, ex);
  if (result == CURLE_ABORTED_BY_CALLBACK && errbuf[0] == 0) snprintf(errbuf, sizeof errbuf, "aborted");
  resp.ErrorDetail = !ex.setupDetail.empty() ? ex.setupDetail : std::string(errbuf);
  // A proxy that refuses the tunnel answers like a server does, as the Windows
  // stacks report it: the status (407 and the like), not a transport failure.
  if (resp.ErrorCode != kErrOk && resp.StatusCode == 0 && connectStatus >= 300 &&
      result == CURLE_RECV_ERROR) {
    // With connectStatus 407 and no status from the server, the caller gets StatusCode 407 and
    // Ok() true, while ErrorDetail keeps libcurl's text.
    resp.StatusCode = static_cast<int>(connectStatus);
    resp.ErrorCode = kErrOk;
  }
  // Drop what the handle still points at (the request, the proxy password).
  curl_easy_reset(easy);
  return resp;
}

}  // namespace platform::http
