#pragma once
// Embedded Firebird databases for the updater's tests: each test process gets
// its own lock and temporary folders, databases are made through the client
// API (forced writes off), and isql-fb reads them back as an outside checker.
#include <firebird/Interface.h>

#include <QSqlDatabase>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace updater_test {

// A folder of the process's own, set as the engine's lock and temporary folder
// before the engine first runs.
inline test_support::TempDir& FirebirdHome() {
  static test_support::TempDir* dir = [] {
    auto* d = new test_support::TempDir();
    std::filesystem::create_directories(d->path + "/lock");
    setenv("FIREBIRD_LOCK", (d->path + "/lock/").c_str(), 1);
    setenv("FIREBIRD_TMP", d->path.c_str(), 1);
    setenv("ISC_USER", "SYSDBA", 1);
    return d;
  }();
  return *dir;
}

inline void CreateDatabase(const std::string& path) {
  FirebirdHome();
  using namespace Firebird;
  IMaster* m = fb_get_master_interface();
  IStatus* status = m->getStatus();
  ThrowStatusWrapper st(status);
  try {
    IXpbBuilder* dpb = m->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    IAttachment* a =
        m->getDispatcher()->createDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    a->detach(&st);
    dpb->dispose();
  } catch (const FbException& e) {
    char buf[1024];
    m->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
    status->dispose();
    throw std::runtime_error(buf);
  }
  status->dispose();
}

// Runs isql-fb on the database with `script` as input; returns its output.
inline std::string Isql(const std::string& db, const std::string& script, int* rc = nullptr) {
  FirebirdHome();
  const std::string in = FirebirdHome().path + "/isql-in.sql";
  std::ofstream(in, std::ios::binary) << script;
  const std::string cmd = "isql-fb -q -user SYSDBA -i '" + in + "' '" + db + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while (p && (n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  int r = p ? pclose(p.release()) : -1;
  if (rc) *rc = r;
  return out;
}

// Lets the engine of this process let go of every file before another
// process (isql-fb, the program) opens it.
inline void ReleaseEngine() { fb_shutdown(0, fb_shutrsn_app_stopped); }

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
