#pragma once
// Test helpers of the data layer: a scripted ask/inform service and a fresh
// database made from the reference database of the build.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripted_ui.h"
#include "platform/db/connection.h"
#include "platform/db/services.h"
#include "support/firebird/firebird_test.h"

namespace data_test {

inline std::string ReferenceDatabase() {
  const char* bin = std::getenv("DUNEL_BIN_DIR");
  return std::string(bin ? bin : "bin") + "/BaseNova/BANCO.GDB";
}

inline std::string SourceDir() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return s ? s : ".";
}

// A new database at folder/name made from the reference through backup and restore.
inline platform::db::TConnectionParams NewDatabaseFromReference(const std::string& folder,
                                                                const std::string& name = "dados.fdb") {
  platform::db::TConnectionParams ref;
  ref.database = ReferenceDatabase();
  std::string fbk = folder + "/" + name + ".fbk";
  platform::db::BackupDatabase(ref, fbk);
  platform::db::TConnectionParams p;
  p.database = folder + "/" + name;
  platform::db::RestoreDatabase(fbk, p);
  std::filesystem::remove(fbk);
  return p;
}

}  // namespace data_test
