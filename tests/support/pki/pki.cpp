/*
 * Makes the test PKI on first need and reads its files. The readers go through PkiDir(), which
 * runs the script under a file lock, so test processes sharing a build tree generate it once and
 * wait for each other.
 */
#include "support/pki/pki.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/command.h"

namespace fs = std::filesystem;

namespace dunel::test {

std::string ShellQuote(const std::string& s) { return test_support::ShellQuoted(s); }

int RunCommand(const std::string& cmd, std::string* out, int seconds) {
  auto r = test_support::RunShell(cmd, test_support::TStderr::Merged, seconds);
  if (out) *out = std::move(r.output);
  return r.status;
}

const std::string& PkiDir() {
  // Runs once per process; if it throws, the static stays unset and the next call tries again.
  static const std::string dir = [] {
    const std::string target = DUNEL_PKI_DIR;
    const std::string done = target + "/.done";
    if (fs::exists(done)) return target;
    fs::create_directories(fs::path(target).parent_path());
    int fd = ::open((target + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0) throw std::runtime_error("cannot open the PKI lock");
    ::flock(fd, LOCK_EX);
    // Looked at again under the lock, since another process may have finished the work while this
    // one waited.
    if (!fs::exists(done)) {
      const std::string tmp = target + ".tmp";
      fs::remove_all(tmp);
      std::string out;
      if (RunCommand("bash " + ShellQuote(DUNEL_PKI_SCRIPT) + " " + ShellQuote(tmp), &out, 1800) != 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        throw std::runtime_error("make_pki.sh failed: " + out);
      }
      // The marker is written before the rename, so the final folder appears complete with it, and
      // an interrupted run leaves only the .tmp folder, cleared next time.
      std::ofstream(tmp + "/.done") << "ok\n";
      // A leftover folder without the marker must go first, as rename does not replace a folder
      // that has content.
      fs::remove_all(target);
      fs::rename(tmp, target);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return target;
  }();
  return dir;
}

std::string PkiFile(const std::string& name) { return PkiDir() + "/" + name; }

std::string PkiRead(const std::string& name) {
  std::ifstream f(PkiFile(name), std::ios::binary);
  if (!f) throw std::runtime_error("missing PKI file " + name);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string PkiText(const std::string& name) {
  std::string s = PkiRead(name);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace dunel::test
