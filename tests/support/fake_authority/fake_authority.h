#pragma once
// Starts the fake tax authority (fake_authority.py) for one test as a child
// process on 127.0.0.1, waits for its port, reads what it recorded, and stops
// it in the destructor. The server also stops by itself (MaxSeconds, MaxRequests).
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

struct TFakeAuthorityOptions {
  std::string WorkFolder;           // required: port file, records and log go below it
  std::string ServerCert, ServerKey;
  std::string ClientCA;             // client certificates must come from this CA
  std::string Answers;              // canned answers; empty = the shipped folder
  std::vector<std::string> Faults;  // "KEY:KIND[:ARG]" (see fake_authority.py)
  int MaxSeconds = 180;
  int MaxRequests = 1000;
  std::string TlsMax;               // "1.2" to refuse TLS 1.3; empty = no limit
  bool AuthoriseCte = false;        // --authorise-cte: authorise every CT-e without a canned answer
  // --state: what the authorising answers remember, kept across servers
  // started over the same file; empty = forgotten when the server stops.
  std::string StateFile;
  // Where the records go (numbered on after the ones already there);
  // empty = a folder of this server's own below WorkFolder.
  std::string RecordFolder;
};

struct TRecordedRequest {
  std::string RequestLine;            // "POST /path HTTP/1.1"
  std::vector<std::string> Headers;   // "Name: value", as received (credentials masked)
  std::string Body;
  std::string Meta;                   // key=..., client=..., answer=...
  // Values of every header of that name (case-insensitive).
  std::vector<std::string> HeaderValues(const std::string& name) const;
};

class TFakeAuthority {
public:
  // Raises std::runtime_error, with the server's log, when it does not come up.
  explicit TFakeAuthority(TFakeAuthorityOptions options);
  ~TFakeAuthority();
  TFakeAuthority(const TFakeAuthority&) = delete;
  TFakeAuthority& operator=(const TFakeAuthority&) = delete;

  int Port() const { return port_; }
  std::string BaseURL() const;  // "https://127.0.0.1:<port>"
  const std::string& RecordFolder() const { return recordFolder_; }
  const std::string& LogFile() const { return logFile_; }
  // Whether the server's log holds `text` within `waitMs` (its threads log
  // after the client may already have its answer).
  bool LogContains(const std::string& text, int waitMs = 60000) const;
  // Complete records, in the order received.
  std::vector<TRecordedRequest> Requests() const;
  void Stop();

  static std::string DefaultAnswersFolder();
  static std::string ScriptPath();

private:
  TFakeAuthorityOptions options_;
  std::string recordFolder_, logFile_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
