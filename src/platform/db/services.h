#pragma once
// What the SQL driver cannot do, through the Firebird client library itself:
// creating a database, and the engine's backup and restore services.
// An address without a server reaches the embedded engine of this process.
#include <functional>
#include <string>

#include "platform/db/connection.h"

namespace platform::db {

struct TCreateOptions {
  int pageSize = 8192;
  std::string charset = "UTF8";  // the database's default character set
  bool forcedWrites = true;      // tests turn it off for speed
};

// Creates an empty database at `params.Address()`; raises EDatabaseError.
void CreateDatabase(const TConnectionParams& params, const TCreateOptions& options = {});

// Receives each verbose line of a service as the engine reports it; returning
// false asks the service to stop (the call then raises EDatabaseError).
using TServiceLine = std::function<bool(const std::string& line)>;

struct TBackupOptions {
  bool ignoreLimbo = false;        // skip transactions in limbo
  bool noGarbageCollection = false;
  bool verbose = true;
};

// Backs `params` (server and database) up to `backupFile`, a path as the
// engine's process sees it; raises EDatabaseError.
void BackupDatabase(const TConnectionParams& params, const std::string& backupFile, const TServiceLine& onLine = {},
                    const TBackupOptions& options = {});

struct TRestoreOptions {
  bool replace = false;  // overwrite an existing database; otherwise refuse it
  int pageSize = 8192;
  bool verbose = true;
};

// Restores `backupFile` into a new database at `params`; raises EDatabaseError.
void RestoreDatabase(const std::string& backupFile, const TConnectionParams& params, const TServiceLine& onLine = {},
                     const TRestoreOptions& options = {});

// Drops the database at `params` (no other attachment may be open); raises EDatabaseError.
void DropDatabase(const TConnectionParams& params);

// The service manager's address for `server` ("service_mgr" for the embedded engine).
std::string ServiceManagerAddress(const std::string& server);

}  // namespace platform::db
