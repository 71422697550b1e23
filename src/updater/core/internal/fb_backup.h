#pragma once
// The database server's own backup service, through the Firebird Services API:
// "service_mgr" alone is the embedded engine of this process, "host:service_mgr"
// (or "host/port:service_mgr") a server.
#include <functional>
#include <string>

namespace updater::internal {

struct TBackupRequest {
  std::string Server;      // empty: the embedded engine
  std::string Database;    // as the server sees it
  std::string BackupFile;  // as the server sees it
  std::string UserName = "SYSDBA";
  std::string Password;    // never logged
};

// Runs a verbose backup; `onLine` gets each output line and returns false to
// stop reading (the stop request of the task). Returns false with `error` set
// when the service fails or its output reports an error. `stopped` tells a
// stop request apart from a failure.
bool RunBackup(const TBackupRequest& rq, const std::function<bool(const std::string&)>& onLine,
               std::string& error, bool& stopped);

}  // namespace updater::internal
