/*
 * Writes and reads zip archives through libzip. Adding a file only queues a source; the data is
 * read and deflated when Close() runs zip_close, so the source files must stay in place until
 * then. A file another thread is still appending to goes through a callback source, which polls
 * the writer's state and waits for more bytes. Extraction checks the full list of names before it
 * creates anything. Readers release their handle with zip_discard, since they have nothing to
 * save.
 */
#include "platform/zip/zip.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace platform::zip {

namespace fs = std::filesystem;

namespace {

// A failed zip_open leaves no handle to ask, so the code goes through a temporary error object.
// The text is copied before zip_error_fini releases it.
std::string ErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}

// The text belongs to the archive handle, so callers take this copy before discarding it.
std::string ArchiveError(zip_t* z) { return zip_error_strerror(zip_get_error(z)); }

zip_t* OpenArchive(const std::string& path, int flags) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), flags, &code);
  if (!z) throw EZipError("Não foi possível abrir o arquivo " + path + ": " + ErrorText(code));
  return z;
}

// The source of AddGrowingFile: reads what the writer has appended so far and
// waits for more until the writer says the file is complete.
struct Growing {
  std::string path;
  std::function<TFileState()> state;
  std::ifstream in;
  // Holds the reason for the last -1; libzip fetches it through ZIP_SOURCE_ERROR.
  zip_error_t error;

  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

  zip_int64_t Fail(int code) {
    zip_error_set(&error, code, 0);
    return -1;
  }

  zip_int64_t Open() {
    // The writer may not have created it yet.
    for (;;) {
      // Taken before the open attempt: if the writer had already finished by then, a failed open
      // is final. While it is still Writing, the open is tried again.
      const TFileState s = state();
      in.open(path, std::ios::binary);
      if (in) return 0;
      if (s != TFileState::Writing) return Fail(s == TFileState::Abandoned ? ZIP_ER_CANCELLED : ZIP_ER_OPEN);
      Pause();
    }
  }

  zip_int64_t Read(char* data, zip_uint64_t len) {
    for (;;) {
      // Taken before reading: a file said complete holds all it ever will.
      const TFileState s = state();
      // Abandoned wins over unread bytes, so a half-written file never ends as a good entry.
      if (s == TFileState::Abandoned) return Fail(ZIP_ER_CANCELLED);
      in.read(data, static_cast<std::streamsize>(len));
      const std::streamsize got = in.gcount();
      // A short read is normal here: with 3000 bytes available and 8192 asked for, 3000 are
      // returned and the stream is left at end-of-file. Without clear() the next read would get
      // nothing, even after the writer appended more.
      if (got > 0) {
        in.clear();
        return got;
      }
      // Checked before the state, so a read error is not taken for the end of a complete file.
      if (in.bad()) return Fail(ZIP_ER_READ);
      if (s == TFileState::Complete) return 0;
      in.clear();
      Pause();
    }
  }

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* g = static_cast<Growing*>(state);
    if (cmd == ZIP_SOURCE_OPEN) return g->Open();
    if (cmd == ZIP_SOURCE_READ) return g->Read(static_cast<char*>(data), len);
    if (cmd == ZIP_SOURCE_CLOSE) {
      g->in.close();
      return 0;
    }
    if (cmd == ZIP_SOURCE_STAT) {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &g->error);
      if (!st) return -1;
      zip_stat_init(st);  // the size is not known until the writer is done
      return sizeof(zip_stat_t);
    }
    if (cmd == ZIP_SOURCE_ERROR) return zip_error_to_data(&g->error, data, len);
    // Ends the ownership that AddGrowingFile gave up with release(); nothing may touch the object
    // afterwards.
    if (cmd == ZIP_SOURCE_FREE) {
      zip_error_fini(&g->error);
      std::unique_ptr<Growing> done(g);  // libzip is done with it
      return 0;
    }
    // No seek command is offered, so libzip has to read the source front to back. The -1 ends the
    // argument list.
    if (cmd == ZIP_SOURCE_SUPPORTS)
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    return g->Fail(ZIP_ER_OPNOTSUPP);
  }
};

}  // namespace

struct TZipWriter::Impl {
  zip_t* z = nullptr;
  // Kept here because the callback given to libzip receives a pointer to this struct.
  TZipProgress progress;
};

TZipWriter::TZipWriter(const std::string& path, bool extend) : impl_(std::make_unique<Impl>()), path_(path) {
  impl_->z = OpenArchive(path, ZIP_CREATE | (extend ? 0 : ZIP_TRUNCATE));
}

TZipWriter::~TZipWriter() {
  // Close() nulls the handle on success and on failure, so only an archive never closed is dropped
  // here, with its pending changes.
  if (impl_->z) zip_discard(impl_->z);
}

void TZipWriter::AddFile(const std::string& entryName, const std::string& filePath, int level) {
  if (!impl_->z) throw EZipError("O arquivo " + path_ + " já foi fechado.");
  // Read it now: a file that cannot be read fails here, with its name.
  std::ifstream probe(filePath, std::ios::binary);
  if (!probe) throw EZipError("Não foi possível ler o arquivo " + filePath);
  zip_source_t* src = zip_source_file(impl_->z, filePath.c_str(), 0, -1);
  if (!src) throw EZipError("Não foi possível ler o arquivo " + filePath + ": " + ArchiveError(impl_->z));
  Add(entryName, src, level);
}

void TZipWriter::AddGrowingFile(const std::string& entryName, const std::string& filePath,
                                std::function<TFileState()> state, int level) {
  if (!impl_->z) throw EZipError("O arquivo " + path_ + " já foi fechado.");
  // The unique_ptr covers the time until a source exists. If creating the source fails, the free
  // callback never runs, so the error is finished by hand.
  auto owned = std::make_unique<Growing>(Growing{filePath, std::move(state), {}, {}});
  zip_error_init(&owned->error);
  zip_source_t* src = zip_source_function(impl_->z, &Growing::Callback, owned.get());
  if (!src) {
    zip_error_fini(&owned->error);
    throw EZipError("Não foi possível ler o arquivo " + filePath + ": " + ArchiveError(impl_->z));
  }
  owned.release();  // the source frees it
  Add(entryName, src, level);
}

void TZipWriter::Add(const std::string& entryName, zip_source* src, int level) {
  zip_int64_t idx = zip_file_add(impl_->z, entryName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (idx < 0) {
    // libzip takes over the source only when the add succeeds; on failure it is still ours to
    // free.
    zip_source_free(src);
    throw EZipError("Não foi possível incluir " + entryName + " em " + path_ + ": " + ArchiveError(impl_->z));
  }
  // Out-of-range levels are pulled in: 0 becomes 1 and 12 becomes 9.
  zip_set_file_compression(impl_->z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(std::clamp(level, 1, 9)));
  ++count_;
}

void TZipWriter::Close(const TZipProgress& progress) {
  if (!impl_->z) return;
  impl_->progress = progress;
  if (progress) {
    zip_register_progress_callback_with_state(
        impl_->z, 0.01,
        [](zip_t*, double part, void* state) {
          auto* impl = static_cast<Impl*>(state);
          if (impl->progress) impl->progress(part);
        },
        nullptr, impl_.get());
  }
  // A failed zip_close leaves the handle open, so it must be discarded, after its error text has
  // been copied.
  if (zip_close(impl_->z) != 0) {
    std::string why = ArchiveError(impl_->z);
    zip_discard(impl_->z);
    impl_->z = nullptr;
    throw EZipError("Não foi possível gravar o arquivo " + path_ + ": " + why);
  }
  impl_->z = nullptr;
}

std::vector<TZipEntry> Entries(const std::string& path) {
  zip_t* z = OpenArchive(path, ZIP_RDONLY);
  std::vector<TZipEntry> r;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    // libzip flags which fields it filled in; an unknown size is reported as 0.
    r.push_back({st.name ? st.name : "", (st.valid & ZIP_STAT_SIZE) ? st.size : 0});
  }
  zip_discard(z);
  return r;
}

bool SafeEntryName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
  // Compares whole path components, so "a..b" passes while "a/../b" is refused.
  for (const auto& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

std::vector<std::string> ExtractAll(const std::string& path, const std::string& folder) {
  zip_t* z = OpenArchive(path, ZIP_RDONLY);
  // Releases the archive on each way out, including the throws below.
  struct Closer {
    zip_t* z;
    ~Closer() { zip_discard(z); }
  } closer{z};
  const zip_int64_t n = zip_get_num_entries(z, 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nm = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    std::string name = nm ? nm : "";
    if (!SafeEntryName(name)) throw EZipError("Entrada inválida no arquivo " + path + ": " + name);
    names.push_back(name);
  }
  std::vector<std::string> written;
  for (zip_int64_t i = 0; i < n; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    fs::path target = fs::path(folder) / name;
    // A trailing slash marks a directory entry, which is created but not listed in the result.
    // back() is valid because empty names were refused above.
    if (name.back() == '/') {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f) throw EZipError("Não foi possível ler " + name + " em " + path + ": " + ArchiveError(z));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buf[64 * 1024];
    zip_int64_t got = 0;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0) out.write(buf, got);
    zip_fclose(f);
    // A negative count is a libzip read failure; a bad stream is a failed open or write of the
    // target.
    if (got < 0 || !out) throw EZipError("Não foi possível extrair " + name + " de " + path);
    written.push_back(target.string());
  }
  return written;
}

}  // namespace platform::zip
