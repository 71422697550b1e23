#pragma once
// A fresh folder under the system's temporary folder, removed with the object.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test_support {

struct TempDir {
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dunel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes `content` to path/name (folders created) and returns the full name.
  std::string Write(const std::string& name, const std::string& content) const {
    std::filesystem::path p = std::filesystem::path(path) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

  std::string path;
};

// A fresh folder that is the current one while the object lives, as when the
// program is started from another folder than its own; the folder current
// before comes back with the object.
struct CurrentTempDir : TempDir {
  CurrentTempDir() : before(std::filesystem::current_path()) { std::filesystem::current_path(path); }
  ~CurrentTempDir() {
    std::error_code ec;
    std::filesystem::current_path(before, ec);
  }
  std::filesystem::path before;
};

}  // namespace test_support
