#pragma once
// TVAZaMailSMTP: the mail component over libcurl's SMTP. Plain, STARTTLS
// ("TLS") or implicit TLS ("SSL"); the server certificate is always verified
// against the system store plus an optional CA bundle. The message is HTML
// with a text alternative and any number of attachments.
//
// With UseThread on, Send() copies the message and sends the copy on a
// thread of its own, returning at once; the stages (OnMailProcess) and the
// failure (OnMailException) then arrive on the thread that runs the Qt event
// loop of the application. With UseThread off, Send() blocks and raises
// EVAZaMailException. The password never reaches a message or a log.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mail/mail.h"
#include "platform/util/exceptions.h"

namespace platform::mail {

class EVAZaMailException : public platform::util::EVAZaException {
public:
  using platform::util::EVAZaException::EVAZaException;
};

enum class TMailStatus { pmsStartProcess, pmsLoginSMTP, pmsStartSends, pmsDone, pmsError };

struct TMailAttachment {
  std::string fileName;  // name shown to the recipient
  std::string path;      // read when sending, when not empty
  std::string data;      // bytes, when path is empty
};

// Everything one send needs: a copy of this goes to the sending thread.
struct TMailMessage {
  std::string host;
  int port = 25;
  std::string username, password;
  bool ssl = false, tls = false;
  std::string from, fromName;
  std::vector<std::pair<std::string, std::string>> to;  // address, name
  std::vector<std::string> cc, bcc, replyTo;
  std::string subject, body, altBody;
  bool isHTML = true;
  std::vector<TMailAttachment> attachments;
  int timeoutMs = 10000;
  int attempts = 3;
  std::string caBundleFile;
};

// The message as it goes on the wire (headers and MIME parts), for tests
// and for the sending itself.
void SendMessage(const TMailMessage& m, const std::function<void(TMailStatus)>& onStatus = {});

class TVAZaMailSMTP : public TVAZaMail {
public:
  TVAZaMailSMTP();
  ~TVAZaMailSMTP() override;  // waits for sends still running; their events are dropped

  // Settings
  std::string Host, Username, Password, From, FromName, CABundleFile;
  int Port = 25;
  bool SetSSL = false, SetTLS = false, IsHTML = true, UseThread = false;
  int Timeout = 10000;  // ms without progress before a send fails
  int Attempts = 3;     // tries for failures of the connection (never for a refused login)

  std::function<void(TMailStatus)> OnMailProcess;
  std::function<void(const std::string& error)> OnMailException;
  // Taken by the next Send() alone and called once, after its OnMailProcess
  // events, with true when that message has gone (a caller that records the
  // sending needs this message's outcome, not the component's last one).
  std::function<void(bool sent)> OnNextSendDone;

  void Clear() override;
  void AddAddress(const std::string& address, const std::string& name = "") override;
  void AddCC(const std::string& address) override;
  void AddBCC(const std::string& address) override;
  void AddReplyTo(const std::string& address) override;
  void SetSubject(const std::string& subject) override;
  void SetBody(const std::string& html) override;
  void SetAltBody(const std::string& text) override;
  void ClearAttachments() override;
  void AddAttachment(const std::string& data, const std::string& fileName) override;
  void AddAttachmentFile(const std::string& path) override;
  void Send() override;

  const TMailMessage& Message() const { return msg_; }
  // Blocks until every send on a thread has ended (tests, exit).
  void WaitIdle();

private:
  TMailMessage Snapshot() const;
  void Report(const std::weak_ptr<bool>& alive, TMailStatus s, const std::string& error);

  TMailMessage msg_;
  std::shared_ptr<bool> alive_;  // posted events run only while the component lives
  std::mutex threadsLock_;
  std::vector<std::thread> threads_;
};

}  // namespace platform::mail
