#pragma once
// Files and folders. Paths use "/" inside the code.
#include <optional>
#include <string>
#include <string_view>

namespace platform::util {

// Folder of the running executable, with a trailing "/".
std::string ApplicationPath();
// The path with a trailing "/" (an empty path stays empty).
std::string PathWithDelim(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with the trailing "/"
std::string ExtractFileName(std::string_view path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its parents; false when that fails.
bool ForceDirectories(const std::string& path);

// The entry of `folder` whose name equals `name` without regard to case
// (the exact name first); the full path, or empty when there is none.
std::string FindFileNoCase(const std::string& folder, std::string_view name);

// A name from outside (a key, a CNPJ, a name in an answer) reduced to letters,
// digits, "-", "_" and "."; never "." or ".." and never empty ("_").
std::string SafeFileName(std::string_view name);
// root + relative, where every part of `relative` is reduced by SafeFileName,
// so the result always lies inside `root`.
std::string JoinInside(std::string_view root, std::string_view relative);

std::optional<std::string> ReadFileBytes(const std::string& path);
// Writes through a temporary file in the same folder and renames it over the
// target, so a reader never sees half a file. False on failure.
bool WriteFileAtomic(const std::string& path, std::string_view data);
// Appends `line` and a line break (the log writer).
bool AppendLine(const std::string& path, std::string_view line);

}  // namespace platform::util
