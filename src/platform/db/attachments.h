#pragma once
// Who else holds a database: the attachments of other programs, read from the
// engine's monitoring table, for the services that must have the database to
// themselves (the restore, the structure updater).
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace platform::db {

// One line per other program attached to the database `p` names:
// "user em host (address), programa name", with " (n conexões)" when it holds
// several connections. This program's own attachments are never counted: the
// engine running in this process (embedded), or connections from this process
// and this machine (a server), whatever this program left open.
std::vector<std::string> OtherAttachments(const TConnectionParams& p);

}  // namespace platform::db
