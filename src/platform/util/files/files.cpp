/*
 * Builds and cleans paths, finds files and reads or writes them whole. The std::filesystem calls
 * take an error_code, so their failures come back as false or an empty result instead of an
 * exception. JoinInside passes each path part through SafeFileName, while WriteFileAtomic and
 * AppendLine create the target's folder before opening the file.
 */
#include "platform/util/files/files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/util/crypto/crypto.h"
#include "platform/util/text/text.h"

namespace fs = std::filesystem;

namespace platform::util {

std::string ApplicationPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current folder stands in for the executable's.
  if (ec) return PathWithDelim(fs::current_path(ec).string());
  return PathWithDelim(exe.parent_path().string());
}

std::string PathWithDelim(std::string_view path) {
  if (path.empty()) return {};
  std::string p(path);
  if (p.back() != '/') p += '/';
  return p;
}

// "a/b.txt" gives "a/"; a bare name gives an empty text, which the writers below take as no folder
// to create.
std::string ExtractFilePath(std::string_view path) {
  size_t p = path.find_last_of('/');
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t p = path.find_last_of('/');
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories returns false for a folder that already exists, so the outcome is tested
  // instead.
  return fs::is_directory(path, ec);
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
  std::string dir = PathWithDelim(folder);
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  std::error_code ec;
  if (fs::exists(dir + std::string(name), ec)) return dir + std::string(name);
  // A missing or unreadable folder sets ec, which ends the loop and gives the empty result.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameText(entry, name)) return dir + entry;
  }
  return {};
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores: "ação" gives "a____o".
std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.';
    out += ok ? c : '_';
  }
  // Catches the empty name too, since nothing other than a dot is found in it.
  if (out.find_first_not_of('.') == std::string::npos) return "_";
  return out;
}

std::string JoinInside(std::string_view root, std::string_view relative) {
  std::string out = PathWithDelim(root);
  bool first = true;
  // Empty parts are dropped, so a leading "/" does not restart the path: "/r" with "a//../b" gives
  // "/r/a/_/b".
  for (const auto& part : Split(relative, '/')) {
    if (part.empty()) continue;
    if (!first) out += '/';
    out += SafeFileName(part);
    first = false;
  }
  return out;
}

// An empty file gives an empty string; nullopt means it could not be opened.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  std::string dir = ExtractFilePath(path);
  if (!dir.empty() && !ForceDirectories(dir)) return false;
  // The random suffix keeps two writers of one target from sharing a temporary file.
  std::string tmp = path + ".tmp" + ToHex(RandomBytes(6));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Pushes buffered bytes out so that a write error shows in the test below, before the target
    // is replaced.
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// A folder that could not be created shows up as a failed open.
bool AppendLine(const std::string& path, std::string_view line) {
  std::string dir = ExtractFilePath(path);
  if (!dir.empty()) ForceDirectories(dir);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << line << "\r\n";
  return static_cast<bool>(out);
}

}  // namespace platform::util
