#pragma once
// Runs a command line, mostly an outside checker (xmllint, xmlsec1,
// pdftotext, isql-fb, unzip, openssl), through bash and bounded in time, and
// gives its exit status and what it printed.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace test_support {

struct TCommandResult {
  int status = -1;     // the exit status; -1 when it did not start or was killed, 124 when its time ran out
  std::string output;  // what it printed
};

enum class TStderr {
  Merged,  // in `output` with standard output
  Apart,   // left to the test's own log
};

// Single-quoted for the shell.
inline std::string ShellQuoted(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'') r += "'\\''";
    else r += c;
  }
  return r + "'";
}

inline TCommandResult RunShell(const std::string& cmd, TStderr err = TStderr::Merged, int seconds = 600) {
  TCommandResult r;
  const std::string line =
      "timeout -k 5 " + std::to_string(seconds) + " bash -c " + ShellQuoted(cmd) + (err == TStderr::Merged ? " 2>&1" : "");
  FILE* p = popen(line.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace test_support
