#pragma once
// Zip archives over libzip: what the backup and the XML archives need, and no
// more. Writing adds files under the names given (deflated); reading lists and
// extracts, refusing entries that would land outside the target folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/util/exceptions.h"

struct zip_source;

namespace platform::zip {

class EZipError : public platform::util::EVAZaException {
public:
  using EVAZaException::EVAZaException;
};

// Called while the archive is written, with the part done (0 to 1).
using TZipProgress = std::function<void(double)>;

// How a file that another thread is still writing stands.
enum class TFileState { Writing, Complete, Abandoned };

class TZipWriter {
public:
  // Creates `path` afresh, or opens it to be extended when `extend` and it exists.
  TZipWriter(const std::string& path, bool extend = false);
  ~TZipWriter();  // discards an archive that was not closed
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Adds the file at `filePath` as `entryName` (an entry of that name is
  // replaced), deflated at `level` (1 fastest, 9 smallest).
  void AddFile(const std::string& entryName, const std::string& filePath, int level = 6);
  // Adds a file that another thread is still writing, only ever appending:
  // Close() deflates it as it grows and ends it once `state` says Complete, so
  // packing overlaps writing; Close() fails when it says Abandoned.
  void AddGrowingFile(const std::string& entryName, const std::string& filePath,
                      std::function<TFileState()> state, int level = 6);
  // Writes the archive; the files are read and deflated here.
  void Close(const TZipProgress& progress = {});
  int Count() const { return count_; }

private:
  void Add(const std::string& entryName, zip_source* src, int level);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  int count_ = 0;
};

struct TZipEntry {
  std::string name;
  uint64_t size = 0;
};

// The entries of an archive; raises EZipError when it does not open.
std::vector<TZipEntry> Entries(const std::string& path);

// Whether an entry name stays inside the folder it is extracted to: relative,
// no "..", no drive or backslash tricks.
bool SafeEntryName(const std::string& name);

// Extracts every entry into `folder` (overwriting) and gives the files written.
// Raises EZipError, before writing anything, when an entry name is not safe.
std::vector<std::string> ExtractAll(const std::string& path, const std::string& folder);

}  // namespace platform::zip
