/*
 * Runs the Python server script as a child process and turns the files it leaves behind into C++
 * values. The constructor prepares folders, builds the command line, starts the child and polls
 * for a port file, so a finished object has a port to connect to. From then on it learns about the
 * server only through files: LogContains rereads the log and Requests rereads the record folder on
 * each call, with no caching. Stop ends the child but deletes nothing, so log and records can
 * still be read afterwards.
 */
#include "support/fake_authority/fake_authority.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/fake_authority/process.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

bool SameTextAscii(const std::string& a, const std::string& b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has. The casts matter because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::vector<std::string> TRecordedRequest::HeaderValues(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& h : Headers) {
    size_t c = h.find(':');
    if (c == std::string::npos || !SameTextAscii(h.substr(0, c), name)) continue;
    // For "Content-Type: text/xml" the colon is at 12 and the value starts at 14. A header with
    // nothing but spaces after the colon adds an empty string, so the caller still sees that it
    // was sent.
    size_t v = h.find_first_not_of(' ', c + 1);
    out.push_back(v == std::string::npos ? std::string() : h.substr(v));
  }
  return out;
}

std::string TFakeAuthority::ScriptPath() { return std::string(DUNEL_FAKE_AUTHORITY_DIR) + "/fake_authority.py"; }
std::string TFakeAuthority::DefaultAnswersFolder() { return std::string(DUNEL_FAKE_AUTHORITY_DIR) + "/answers"; }

TFakeAuthority::TFakeAuthority(TFakeAuthorityOptions o) : options_(std::move(o)) {
  if (options_.WorkFolder.empty()) throw std::runtime_error("TFakeAuthority: WorkFolder is required");
  fs::create_directories(options_.WorkFolder);
  const std::string dir = MakeTempFolder("authority", options_.WorkFolder);
  recordFolder_ = options_.RecordFolder.empty() ? dir + "/records" : options_.RecordFolder;
  logFile_ = dir + "/server.log";
  fs::create_directories(recordFolder_);
  // Lies in the folder just created for this object, so a port file from an earlier server cannot
  // be mistaken for this one's.
  const std::string portFile = dir + "/port";

  std::vector<std::string> argv{DUNEL_PYTHON3, ScriptPath(),
                                "--cert", options_.ServerCert,
                                "--key", options_.ServerKey,
                                "--client-ca", options_.ClientCA,
                                "--answers", options_.Answers.empty() ? DefaultAnswersFolder() : options_.Answers,
                                "--record", recordFolder_,
                                "--port-file", portFile,
                                "--max-seconds", std::to_string(options_.MaxSeconds),
                                "--max-requests", std::to_string(options_.MaxRequests)};
  if (!options_.TlsMax.empty()) argv.insert(argv.end(), {"--tls-max", options_.TlsMax});
  if (options_.AuthoriseCte) argv.push_back("--authorise-cte");
  if (!options_.StateFile.empty()) argv.insert(argv.end(), {"--state", options_.StateFile});
  for (const auto& fault : options_.Faults) argv.insert(argv.end(), {"--fault", fault});
  pid_ = StartProgram(argv, logFile_);

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(portFile)) {
      port_ = std::stoi(ReadFile(portFile));
      return;
    }
    int status = 0;
    // Notices a child that has already ended, so a bad option or a missing file is reported with
    // the log at once and not after the full 60 seconds.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("fake authority ended at start:\n" + ReadFile(logFile_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The destructor does not run when a constructor throws, so the child has to be ended here.
  Stop();
  throw std::runtime_error("fake authority gave no port:\n" + ReadFile(logFile_));
}

TFakeAuthority::~TFakeAuthority() { Stop(); }

void TFakeAuthority::Stop() {
  StopProgram(pid_);
  // Makes a second call harmless, such as the destructor's after an explicit Stop: StopProgram
  // ignores pids of zero or less, and the old number may belong to another process by then.
  pid_ = -1;
}

std::string TFakeAuthority::BaseURL() const { return "https://127.0.0.1:" + std::to_string(port_); }

bool TFakeAuthority::LogContains(const std::string& text, int waitMs) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // The log is searched before the clock is checked, so a waitMs of 0 still gets one look.
    if (ReadFile(logFile_).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<TRecordedRequest> TFakeAuthority::Requests() const {
  std::vector<std::string> heads;
  for (const auto& e : fs::directory_iterator(recordFolder_)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 9 && name.compare(name.size() - 9, 9, "-head.txt") == 0) heads.push_back(e.path().string());
  }
  // Directory iteration has no set order. This is text order, which puts "10-head.txt" before
  // "9-head.txt", so it matches the order received only while the numbers in the names have equal
  // width.
  std::sort(heads.begin(), heads.end());
  std::vector<TRecordedRequest> out;
  for (const auto& head : heads) {
    const std::string base = head.substr(0, head.size() - 9);
    TRecordedRequest r;
    std::string text = ReadFile(head);
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      // Steps over the line end. With "A\r\nB" pos goes from 0 to 3 and then to 6, past the size
      // of 4, so a last line without a line end also finishes the loop.
      pos = end + 2;
      if (first) r.RequestLine = line;
      else if (!line.empty()) r.Headers.push_back(line);
      first = false;
    }
    // ReadFile gives an empty string for a file it cannot open, so a record without a body file
    // gets an empty Body.
    r.Body = ReadFile(base + "-body.bin");
    r.Meta = ReadFile(base + "-meta.txt");
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace test_support
