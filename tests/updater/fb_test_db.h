#pragma once
// Embedded Firebird databases for the updater's tests: each test process gets
// its own engine folders, databases are made with forced writes off, and
// isql-fb reads them back as an outside checker. The engine of a process lets
// a file go when its last attachment ends, so isql-fb can open it then.
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/db/services.h"
#include "support/command.h"
#include "support/firebird/firebird_test.h"
#include "support/temp_dir.h"

namespace updater_test {

// The process's own engine folders (lock, temporary files), set before the engine first runs.
struct FirebirdHomeRef {
  std::string path;
};
inline FirebirdHomeRef& FirebirdHome() {
  static FirebirdHomeRef home{test_support::FirebirdProcess::Instance().Folder()};
  return home;
}

inline void CreateDatabase(const std::string& path) {
  FirebirdHome();
  platform::db::TConnectionParams p;
  p.database = path;
  platform::db::TCreateOptions o;
  o.forcedWrites = false;
  platform::db::CreateDatabase(p, o);
}

// Runs isql-fb on the database with `script` as input; returns its output.
inline std::string Isql(const std::string& db, const std::string& script, int* rc = nullptr) {
  FirebirdHome();
  const std::string in = FirebirdHome().path + "/isql-in.sql";
  std::ofstream(in, std::ios::binary) << script;
  auto r = test_support::RunShell("isql-fb -q -user SYSDBA -i '" + in + "' '" + db + "'");
  if (rc) *rc = r.status;
  return r.output;
}

// isql-fb's extraction (-x) of a database as SYSDBA, with its messages.
inline std::string IsqlExtractText(const std::string& address, const std::string& password = {}) {
  std::string cmd = "isql-fb -x -user SYSDBA ";
  if (!password.empty()) cmd += "-password '" + password + "' ";
  return test_support::RunShell(cmd + "'" + address + "'").output;
}

// The table the issuer reads its version from, with its generator and trigger.
inline const char* kVersaoDDL =
    "CREATE TABLE VERSAO (IDVERSAO INTEGER NOT NULL PRIMARY KEY, SVN VARCHAR(20), NUM_VERSAO VARCHAR(20),\n"
    "  NUM_RELEASE VARCHAR(20), DATA_COMPILACAO DATE, HORA_COMPILACAO TIME);\n"
    "CREATE GENERATOR GEN_VERSAO_ID;\n"
    "SET TERM ^ ;\n"
    "CREATE TRIGGER VERSAO_BI FOR VERSAO ACTIVE BEFORE INSERT POSITION 0 AS\n"
    "BEGIN IF (NEW.IDVERSAO IS NULL) THEN NEW.IDVERSAO = GEN_ID(GEN_VERSAO_ID, 1); END^\n"
    "SET TERM ; ^\n"
    "COMMIT;\n";

}  // namespace updater_test
