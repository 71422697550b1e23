/*
 * Sends a mail message through libcurl's SMTP client and reports the stages on the way.
 * TVAZaMailSMTP gathers recipients, text and attachments in msg_; Send() joins them with the
 * public settings into a TMailMessage, SendMessage checks it and runs the tries, and SendOnce
 * builds one libcurl transfer. During the transfer libcurl calls OnSslContext and OnProgress,
 * which share the TSendContext of that try. A sending thread works on its own copy of the message,
 * so the component can be refilled at once, and alive_ decides whether events posted back to the
 * main thread still run.
 */
#include "platform/mail/smtp.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"

namespace platform::mail {

namespace {

// libcurl's global set-up has to be finished before a handle is made; call_once makes sending
// threads that start together wait for the one call.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Control characters fail the test as well as bytes from 0x80 up, so a text with a tab is encoded
// rather than sent raw. An empty text passes.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80 || c < 0x20) return false;
  return true;
}

// RFC 2047 encoded word, only when needed.
std::string HeaderText(const std::string& s) {
  if (IsAscii(s)) return s;
  // "Total" stays as it is, while "Olá" becomes =?UTF-8?B?T2zDoQ==?=.
  return "=?UTF-8?B?" + platform::util::EncodeBase64(s) + "?=";
}

// A header value never carries a line break: it would start a header of its own.
std::string OneLine(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != '\r' && c != '\n') r.push_back(c);
  return r;
}

// Gives one of three forms: <address> without a name, "name" <address> for a plain name, and an
// encoded word before the address for other names.
std::string Mailbox(const std::string& address, const std::string& name) {
  std::string a = OneLine(address);
  if (name.empty()) return "<" + a + ">";
  std::string n = OneLine(name);
  if (IsAscii(n)) {
    std::string q;
    for (char c : n) {
      // Inside quotes a quote or backslash must be escaped, or it would end the name early: A "B"
      // is written as "A \"B\"".
      if (c == '"' || c == '\\') q.push_back('\\');
      q.push_back(c);
    }
    return "\"" + q + "\" <" + a + ">";
  }
  // The encoded word stays outside quotes, because mail readers do not decode one inside a quoted
  // string.
  return HeaderText(n) + " <" + a + ">";
}

// The time is taken in UTC, which is why the +0000 can be fixed. gmtime_r fills the local tm, so
// sends running side by side do not share a buffer.
std::string RfcDate() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

// State of a single try. libcurl gets its address as a raw pointer, so it has to live until
// curl_easy_perform returns; m and onStatus are borrowed from SendMessage.
struct TSendContext {
  const TMailMessage* m = nullptr;
  const std::function<void(TMailStatus)>* onStatus = nullptr;
  bool sendsReported = false;
  std::string setupDetail;
  std::chrono::steady_clock::time_point lastMove;
  // No real byte count is -1, so the first progress call counts as movement and starts the quiet
  // period afresh.
  curl_off_t lastUp = -1, lastDown = -1;
};

// Adds the optional bundle to the certificate store of this connection, beside what libcurl has
// already loaded there. An error code returned from here ends the connection attempt.
CURLcode OnSslContext(CURL*, void* sslctx, void* p) {
  auto* cx = static_cast<TSendContext*>(p);
  if (cx->m->caBundleFile.empty()) return CURLE_OK;
  // OpenSSL keeps errors in a queue per thread; old entries are dropped so they are not taken for
  // errors of this connection.
  ERR_clear_error();
  if (X509_STORE_load_file(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx)), cx->m->caBundleFile.c_str()) != 1) {
    // Kept aside because libcurl's own text would not name the file; ErrorText puts this before
    // the other details.
    cx->setupDetail = "CA bundle unreadable: " + cx->m->caBundleFile;
    return CURLE_SSL_CACERT_BADFILE;
  }
  return CURLE_OK;
}

// Measures silence, not total time. With timeoutMs at 10000, a large attachment may take two
// minutes as long as either byte count keeps changing, but more than 10 seconds without a change
// returns 1, and libcurl ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int OnProgress(void* p, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* cx = static_cast<TSendContext*>(p);
  // The first byte of the message going out means the login is behind us.
  if (ulnow > 0 && !cx->sendsReported) {
    cx->sendsReported = true;
    if (cx->onStatus && *cx->onStatus) (*cx->onStatus)(TMailStatus::pmsStartSends);
  }
  auto now = std::chrono::steady_clock::now();
  if (ulnow != cx->lastUp || dlnow != cx->lastDown) {
    cx->lastUp = ulnow;
    cx->lastDown = dlnow;
    cx->lastMove = now;
  } else if (std::chrono::duration_cast<std::chrono::milliseconds>(now - cx->lastMove).count() >
             cx->m->timeoutMs) {
    return 1;  // quiet for longer than the time-out
  }
  return 0;
}

// Lists the connection faults that may pass by themselves. A refused login, a certificate fault or
// a missing attachment would meet the same answer again, so those end the loop in SendMessage at
// once.
bool Retryable(CURLcode c) {
  switch (c) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return true;
    default:
      return false;
  }
}

// Needs the easy handle still open, since the server's reply code is read from it, and errbuf
// still in scope.
std::string ErrorText(CURLcode code, CURL* easy, const TMailMessage& m, const char* errbuf,
                      const std::string& setupDetail) {
  std::string where = m.host + ":" + std::to_string(m.port);
  // The most specific text wins: our own note, then libcurl's message for this transfer, then the
  // general text of the code.
  std::string detail = !setupDetail.empty() ? setupDetail : (errbuf && *errbuf ? errbuf : curl_easy_strerror(code));
  long response = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
  switch (code) {
    case CURLE_LOGIN_DENIED:
      return "Falha na autenticação SMTP em " + where + ": usuário ou senha recusados pelo servidor (" + detail + ")";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "Certificado do servidor SMTP " + where + " não é confiável: " + detail;
    case CURLE_USE_SSL_FAILED:
      return "O servidor SMTP " + where + " não oferece conexão segura (STARTTLS): " + detail;
    case CURLE_SSL_CONNECT_ERROR:
      return "Falha na conexão segura com o servidor SMTP " + where + ": " + detail;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Não foi possível conectar ao servidor SMTP " + where + ": " + detail;
    case CURLE_OPERATION_TIMEDOUT:
    // OnProgress is what aborts a transfer here, so an abort means the quiet limit was passed and
    // reads as a time-out.
    case CURLE_ABORTED_BY_CALLBACK:
      return "Tempo de espera esgotado no servidor SMTP " + where;
    case CURLE_READ_ERROR:
      return "Não foi possível ler um anexo: " + detail;
    default:
      // Reply codes from 400 up are SMTP refusals: a 550 gives "recusou a mensagem (550)". Lower
      // values, including 0 when no reply came, fall to the general text.
      if (response >= 400)
        return "O servidor SMTP " + where + " recusou a mensagem (" + std::to_string(response) + "): " + detail;
      return "Falha no envio pelo servidor SMTP " + where + ": " + detail;
  }
}

// Makes one try with a handle of its own and fills error whenever the result is not CURLE_OK. Both
// exits after the set-up must release the same handles and lists.
CURLcode SendOnce(const TMailMessage& m, TSendContext& cx, std::string& error) {
  CURL* easy = curl_easy_init();
  if (!easy) {
    error = "Falha ao iniciar a biblioteca SMTP";
    return CURLE_FAILED_INIT;
  }
  char errbuf[CURL_ERROR_SIZE] = {};
  std::string url = std::string(m.ssl ? "smtps://" : "smtp://") + m.host + ":" + std::to_string(m.port);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
  // Keeps libcurl from using signals for time-outs, which does not work with sends on several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  // STARTTLS is demanded, never just tried: a server without it is a failure.
  if (!m.ssl && m.tls) curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate carries the host name we connected to; the chain check alone
  // would accept a certificate issued for another host.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &cx);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m.timeoutMs > 0 ? m.timeoutMs : 10000));
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &cx);
  if (!m.username.empty()) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, m.username.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, m.password.c_str());
  }
  // A line break in an envelope address would end the SMTP command, so OneLine is applied here as
  // well as in the headers.
  std::string from = "<" + OneLine(m.from) + ">";
  curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.c_str());

  // The envelope decides who receives the message. Blind copies appear here only; a header for
  // them would show them to the other recipients.
  curl_slist* rcpt = nullptr;
  for (const auto& [a, n] : m.to) rcpt = curl_slist_append(rcpt, ("<" + OneLine(a) + ">").c_str());
  for (const auto& a : m.cc) rcpt = curl_slist_append(rcpt, ("<" + OneLine(a) + ">").c_str());
  for (const auto& a : m.bcc) rcpt = curl_slist_append(rcpt, ("<" + OneLine(a) + ">").c_str());
  // libcurl keeps the list's pointer and makes no copy, so rcpt and headers are freed only after
  // the transfer.
  curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, rcpt);

  curl_slist* headers = nullptr;
  auto add = [&](const std::string& line) { headers = curl_slist_append(headers, line.c_str()); };
  add("Date: " + RfcDate());
  add("From: " + Mailbox(m.from, m.fromName));
  {
    std::string to;
    for (const auto& [a, n] : m.to) to += (to.empty() ? "" : ", ") + Mailbox(a, n);
    add("To: " + to);
  }
  if (!m.cc.empty()) {
    std::string cc;
    for (const auto& a : m.cc) cc += (cc.empty() ? "" : ", ") + Mailbox(a, "");
    add("Cc: " + cc);
  }
  if (!m.replyTo.empty()) {
    std::string r;
    for (const auto& a : m.replyTo) r += (r.empty() ? "" : ", ") + Mailbox(a, "");
    add("Reply-To: " + r);
  }
  // OneLine has to come first: a line break would fail IsAscii and end up hidden inside the
  // encoded word.
  add("Subject: " + HeaderText(OneLine(m.subject)));
  add("MIME-Version: 1.0");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  // multipart/mixed: the text (HTML with a plain alternative, or plain) and the attachments.
  curl_mime* mime = curl_mime_init(easy);
  // Made for plain messages too, where it stays empty and has to be freed by hand at the end.
  curl_mime* alt = curl_mime_init(easy);
  curl_slist* inlineHdr = curl_slist_append(nullptr, "Content-Disposition: inline");
  auto addText = [&](curl_mime* where, const std::string& text, const char* type) {
    curl_mimepart* p = curl_mime_addpart(where);
    curl_mime_data(p, text.data(), text.size());
    curl_mime_type(p, type);
    curl_mime_encoder(p, "quoted-printable");
  };
  if (m.isHTML) {
    // Readers show the last alternative they can handle, so the plain text must come before the
    // HTML.
    if (!m.altBody.empty()) addText(alt, m.altBody, "text/plain; charset=UTF-8");
    addText(alt, m.body, "text/html; charset=UTF-8");
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_subparts(part, alt);
    alt = nullptr;  // owned by the part now
    curl_mime_type(part, "multipart/alternative");
    curl_mime_headers(part, inlineHdr, 1);
    // The 1 above handed the list to the part; clearing the pointer keeps the clean-up from
    // freeing it twice.
    inlineHdr = nullptr;
  } else {
    // A plain message has room for one text: the body, or altBody when the body is empty.
    addText(mime, m.body.empty() ? m.altBody : m.body, "text/plain; charset=UTF-8");
  }
  for (const auto& a : m.attachments) {
    curl_mimepart* p = curl_mime_addpart(mime);
    if (!a.path.empty()) {
      // Checked before connecting, so a missing file fails without a login. CURLE_READ_ERROR is
      // not retried.
      if (curl_mime_filedata(p, a.path.c_str()) != CURLE_OK || !platform::util::FileExists(a.path)) {
        error = "Anexo não encontrado: " + a.path;
        curl_mime_free(mime);
        if (alt) curl_mime_free(alt);
        curl_slist_free_all(inlineHdr);
        curl_slist_free_all(headers);
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(easy);
        return CURLE_READ_ERROR;
      }
    } else {
      curl_mime_data(p, a.data.data(), a.data.size());
    }
    // Set after curl_mime_filedata, which puts the file's own base name on the part; the name
    // given in the attachment replaces it.
    curl_mime_filename(p, a.fileName.c_str());
    curl_mime_type(p, "application/octet-stream");
    curl_mime_encoder(p, "base64");
  }
  curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);

  // The quiet period starts here, so the time spent building the message does not count.
  cx.lastMove = std::chrono::steady_clock::now();
  cx.lastUp = cx.lastDown = -1;
  CURLcode rc = curl_easy_perform(easy);
  // Must run before the clean-up below, as it reads the handle.
  if (rc != CURLE_OK) error = ErrorText(rc, easy, m, errbuf, cx.setupDetail);

  curl_mime_free(mime);
  if (alt) curl_mime_free(alt);
  curl_slist_free_all(inlineHdr);
  curl_slist_free_all(headers);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(easy);
  return rc;
}

}  // namespace

// Blocks until the message has gone or the tries are used up, and throws EVAZaMailException with
// the text of the last failure. pmsStartProcess comes once, while pmsLoginSMTP comes again with
// each try. pmsError is not reported here; Send() does that.
void SendMessage(const TMailMessage& m, const std::function<void(TMailStatus)>& onStatus) {
  GlobalInit();
  if (m.host.empty()) throw EVAZaMailException("Servidor SMTP não informado");
  if (m.to.empty() && m.cc.empty() && m.bcc.empty()) throw EVAZaMailException("Destinatário não informado");
  auto status = [&](TMailStatus s) {
    if (onStatus) onStatus(s);
  };
  status(TMailStatus::pmsStartProcess);
  std::string error;
  // Zero or a negative number still gives one try.
  int tries = m.attempts > 0 ? m.attempts : 1;
  for (int i = 0; i < tries; ++i) {
    // A fresh context per try, so pmsStartSends can be reported again and an old setupDetail does
    // not colour a new error.
    TSendContext cx;
    cx.m = &m;
    cx.onStatus = &onStatus;
    status(TMailStatus::pmsLoginSMTP);
    error.clear();
    CURLcode rc = SendOnce(m, cx, error);
    if (rc == CURLE_OK) {
      status(TMailStatus::pmsDone);
      return;
    }
    if (!Retryable(rc)) break;
  }
  throw EVAZaMailException(error);
}

TVAZaMailSMTP::TVAZaMailSMTP() : alive_(std::make_shared<bool>(true)) {}

// alive_ goes first, so events already queued find nothing to run on; then the threads are joined,
// because they hold this.
TVAZaMailSMTP::~TVAZaMailSMTP() {
  alive_.reset();
  WaitIdle();
}

void TVAZaMailSMTP::WaitIdle() {
  std::vector<std::thread> ts;
  {
    // The list is taken out under the lock and joined outside it, so Send() is not held up
    // meanwhile. A send started during the wait is not waited for.
    std::lock_guard<std::mutex> g(threadsLock_);
    ts.swap(threads_);
  }
  for (auto& t : ts)
    if (t.joinable()) t.join();
}

// Empties the message only; server, login, sender and the callbacks stay for the next one.
void TVAZaMailSMTP::Clear() {
  msg_.to.clear();
  msg_.cc.clear();
  msg_.bcc.clear();
  msg_.replyTo.clear();
  msg_.subject.clear();
  msg_.body.clear();
  msg_.altBody.clear();
  msg_.attachments.clear();
}

void TVAZaMailSMTP::AddAddress(const std::string& address, const std::string& name) {
  // Empty addresses are dropped silently here and in the three methods below. If no recipient is
  // left, SendMessage throws.
  if (!address.empty()) msg_.to.emplace_back(address, name);
}
void TVAZaMailSMTP::AddCC(const std::string& address) {
  if (!address.empty()) msg_.cc.push_back(address);
}
void TVAZaMailSMTP::AddBCC(const std::string& address) {
  if (!address.empty()) msg_.bcc.push_back(address);
}
void TVAZaMailSMTP::AddReplyTo(const std::string& address) {
  if (!address.empty()) msg_.replyTo.push_back(address);
}
void TVAZaMailSMTP::SetSubject(const std::string& subject) { msg_.subject = subject; }
void TVAZaMailSMTP::SetBody(const std::string& html) { msg_.body = html; }
void TVAZaMailSMTP::SetAltBody(const std::string& text) { msg_.altBody = text; }
void TVAZaMailSMTP::ClearAttachments() { msg_.attachments.clear(); }
void TVAZaMailSMTP::AddAttachment(const std::string& data, const std::string& fileName) {
  // The empty path marks the bytes as held in memory; SendOnce picks the source by that field.
  msg_.attachments.push_back({fileName, {}, data});
}
// Only the path is stored. The file is read during the send, so with UseThread on it must stay in
// place until that send has ended.
void TVAZaMailSMTP::AddAttachmentFile(const std::string& path) {
  msg_.attachments.push_back({platform::util::ExtractFileName(path), path, {}});
}

// Joins msg_ with the settings as they stand now; changes made after Send() do not reach a send
// already started.
TMailMessage TVAZaMailSMTP::Snapshot() const {
  TMailMessage m = msg_;
  m.host = Host;
  m.port = Port;
  m.username = Username;
  m.password = Password;
  m.ssl = SetSSL;
  m.tls = SetTLS;
  m.from = From;
  m.fromName = FromName;
  m.isHTML = IsHTML;
  m.timeoutMs = Timeout;
  m.attempts = Attempts;
  m.caBundleFile = CABundleFile;
  return m;
}

// Runs on the sending thread: it touches no member, only posts to the main thread.
void TVAZaMailSMTP::Report(const std::weak_ptr<bool>& alive, TMailStatus s, const std::string& error) {
  // The lambda holds a weak pointer, so a queued event does not keep the component alive. The
  // check comes before this is used.
  auto deliver = [this, alive, s, error] {
    if (!alive.lock()) return;
    if (OnMailProcess) OnMailProcess(s);
    if (s == TMailStatus::pmsError && OnMailException) OnMailException(error);
  };
  // Without a Qt application there is no loop to post to, and the callbacks run directly on the
  // sending thread.
  if (QCoreApplication::instance())
    QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
  else
    deliver();
}

// Blocking mode reports pmsError, calls done(false) and rethrows, and leaves OnMailException
// alone. Threaded mode never throws a send failure to the caller; it goes through Report.
void TVAZaMailSMTP::Send() {
  TMailMessage m = Snapshot();
  // Taken out before sending, so the outcome belongs to this message and a callback may set a new
  // OnNextSendDone for the following one.
  std::function<void(bool)> done = std::move(OnNextSendDone);
  OnNextSendDone = nullptr;
  if (!UseThread) {
    try {
      SendMessage(m, [this](TMailStatus s) {
        if (OnMailProcess) OnMailProcess(s);
      });
    } catch (const std::exception&) {
      if (OnMailProcess) OnMailProcess(TMailStatus::pmsError);
      if (done) done(false);
      throw;
    }
    if (done) done(true);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Held while the thread is added, since WaitIdle may swap the list from another thread. Ended
  // threads stay in the list until WaitIdle joins them.
  std::lock_guard<std::mutex> g(threadsLock_);
  threads_.emplace_back([this, alive, m = std::move(m), done = std::move(done)] {
    bool sent = false;
    try {
      SendMessage(m, [this, &alive](TMailStatus s) { Report(alive, s, {}); });
      sent = true;
    } catch (const std::exception& e) {
      Report(alive, TMailStatus::pmsError, e.what());
    }
    if (!done) return;
    // After the message's own events, on the same thread as they.
    auto deliver = [alive, done, sent] {
      if (alive.lock()) done(sent);
    };
    if (QCoreApplication::instance())
      QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
    else
      deliver();
  });
}

}  // namespace platform::mail
