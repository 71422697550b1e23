#pragma once
// The test certificates of make_pki.sh (see the list at the top of that script).
#include <string>

#include "support/temp_dir.h"

namespace dunel::test {

// Folder holding the generated test PKI, made on first use (once per build tree).
const std::string& PkiDir();
// PkiDir() + "/" + name.
std::string PkiFile(const std::string& name);
// Whole content of a generated file, bytes as they are (PFX, PEM).
std::string PkiRead(const std::string& name);
// A text file (serial, password) without its trailing line break.
std::string PkiText(const std::string& name);
inline constexpr const char* kPkiPassword = "1234";

// A fresh empty temporary folder, removed when the object goes.
class TempDir {
public:
  const std::string& path() const { return dir_.path; }
  std::string file(const std::string& name) const { return dir_.path + "/" + name; }

private:
  test_support::TempDir dir_;
};

// Runs a bash command line (test_support::RunShell), returns its exit status
// and puts its output (stdout and stderr) in `out`.
int RunCommand(const std::string& cmd, std::string* out = nullptr, int seconds = 600);
// Single-quoted for the shell.
std::string ShellQuote(const std::string& s);

}  // namespace dunel::test
