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

// The program folder and the sources of this build.
inline std::string ReferenceDatabase() { return std::string(DATA_TEST_BIN_DIR) + "/BaseNova/BANCO.GDB"; }
inline std::string SourceDir() { return DATA_TEST_SOURCE_DIR; }

// A new database at folder/name made from the reference through backup and
// restore. The reference file is copied first: test processes run side by
// side, and an embedded engine keeps a file it opened to itself.
inline platform::db::TConnectionParams NewDatabaseFromReference(const std::string& folder,
                                                                const std::string& name = "dados.fdb") {
  platform::db::TConnectionParams ref;
  ref.database = folder + "/" + name + ".ref";
  std::filesystem::copy_file(ReferenceDatabase(), ref.database);
  std::string fbk = folder + "/" + name + ".fbk";
  platform::db::BackupDatabase(ref, fbk);
  platform::db::TConnectionParams p;
  p.database = folder + "/" + name;
  platform::db::RestoreDatabase(fbk, p);
  std::filesystem::remove(fbk);
  std::filesystem::remove(ref.database);
  return p;
}

}  // namespace data_test
