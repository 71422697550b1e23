// Prints the time the metadata extractor takes to read the product's reference
// database and the structure fixture (median of repeated runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "fb_test_db.h"
#include "updater/core/extractor/ib_extract.h"
#include "updater/core/executor/internal/sql_connection.h"

using namespace updater;

namespace {

// Returns the median in milliseconds, or -1 as soon as one run fails. Each run builds its own
// connection, structure and extractor, so none starts with data read by an earlier one. Needs runs
// to be at least 1, as the median of an empty vector would read out of bounds.
double MedianMs(const std::string& db, int runs, size_t& objects) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    internal::TSQLConnection sql;
    sql.Database = db;
    TDBCConnectionDBX dbc;
    dbc.SetDatabase(&sql);
    TDBStructure str;
    TIBDBExtract ext;
    ext.SetDBCConnection(&dbc);
    ext.SetDBStructure(&str);
    std::string error;
    ext.SetOnErrorMessage([&](void*, const std::string& t) { error = t; });
    // Only ExtractDatabase lies between the two clock readings; setting up the objects and
    // counting the results stay outside.
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = ext.ExtractDatabase();
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) {
      std::fprintf(stderr, "extraction of %s failed: %s\n", db.c_str(), error.c_str());
      return -1;
    }
    // Reset in each run, so the caller gets the count of the last run and not a sum over all.
    objects = 0;
    for (int k = 0; k < kObjListCount; ++k) objects += str.Metadata().List(static_cast<TObjList>(k)).size();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // With an even number of runs this is the upper of the two middle values: for 4 runs, index 2,
  // the third smallest.
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max lifts that to 1, which keeps MedianMs
  // within its precondition.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string home = updater_test::FirebirdHome().path;
  const std::string reference = home + "/reference.fdb";
  std::filesystem::copy_file(std::string(DUNEL_BIN_DIR) + "/BaseNova/BANCO.GDB", reference,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string fixture = home + "/fixture.fdb";
  std::filesystem::remove(fixture);
  updater_test::CreateDatabase(fixture);
  std::ifstream in(std::string(DUNEL_SOURCE_DIR) + "/tests/updater/golden/fixture_structure.sql");
  std::stringstream script;
  script << in.rdbuf();
  updater_test::Isql(fixture, script.str());
  int rc = 0;
  for (const auto& [name, db] : {std::pair{"reference database BaseNova/BANCO.GDB", reference},
                                 std::pair{"structure fixture", fixture}}) {
    size_t objects = 0;
    const double ms = MedianMs(db, runs, objects);
    // A failure sets the exit code but does not stop the loop, so the other database is still
    // measured; the failed one prints -1.0 ms.
    if (ms < 0) rc = 1;
    std::printf("extract %s: %.1f ms (median of %d runs, %zu objects)\n", name, ms, runs, objects);
  }
  return rc;
}
