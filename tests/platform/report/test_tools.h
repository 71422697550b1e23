#pragma once
// Temporary folders and the outside PDF checkers for the print tests.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace report_test {

class TempDir {
public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("dunel_print_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Str() const { return path_.string() + "/"; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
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
