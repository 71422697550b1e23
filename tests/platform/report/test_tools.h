#pragma once
// Temporary folders and the outside PDF checkers for the print tests.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace report_test {

// The shared temporary folder, with the two spellings the print tests use.
class TempDir : public test_support::TempDir {
public:
  std::string Str() const { return path + "/"; }
  std::string File(const std::string& name) const { return path + "/" + name; }
};

// Standard output of a shell command (its exit status in `status`).
inline std::string Run(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* f = popen(("LC_ALL=C.UTF-8 " + cmd + " 2>/dev/null").c_str(), "r");
  if (!f) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
  int rc = pclose(f);
  if (status) *status = rc;
  return out;
}

inline std::string PdfInfo(const std::string& pdf, const std::string& extra = "") {
  return Run("pdfinfo " + extra + " '" + pdf + "'");
}
inline std::string PdfText(const std::string& pdf, int page = 0) {
  std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return Run("pdftotext -layout" + range + " '" + pdf + "' -");
}
// Every symbol zbarimg reads on the pages rasterised at 200 dpi.
inline std::string DecodeSymbols(const std::string& pdf, const std::string& workDir) {
  Run("pdftoppm -r 200 -png '" + pdf + "' '" + workDir + "page'");
  return Run("zbarimg --quiet '" + workDir + "'page*.png");
}

}  // namespace report_test
