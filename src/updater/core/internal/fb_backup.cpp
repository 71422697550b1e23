/*
 * Backs up a Firebird database through the server's services manager, so both the database and
 * backup paths are resolved on the server's side. One parameter block attaches to the service and
 * a second starts the backup action; the output is then polled line by line and handed to the
 * caller, who can end the run early. API failures arrive as exceptions, while failures of the
 * backup itself are picked out of the output text, and both end in the same error string.
 */
#include "updater/core/internal/fb_backup.h"

#include <firebird/Interface.h>

#include <memory>

#include "platform/util/text.h"

namespace updater::internal {

using namespace Firebird;

namespace {

std::string StatusText(IMaster* master, const FbException& e) {
  char buf[2048];
  master->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
  return buf;
}

}  // namespace

bool RunBackup(const TBackupRequest& rq, const std::function<bool(const std::string&)>& onLine,
               std::string& error, bool& stopped) {
  stopped = false;
  IMaster* master = fb_get_master_interface();
  IStatus* status = master->getStatus();
  ThrowStatusWrapper st(status);
  IProvider* prov = master->getDispatcher();
  IService* svc = nullptr;
  IXpbBuilder* attach = nullptr;
  IXpbBuilder* start = nullptr;
  bool ok = true;
  bool sawError = false;
  try {
    attach = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    attach->insertString(&st, isc_spb_user_name, rq.UserName.c_str());
    if (!rq.Password.empty()) attach->insertString(&st, isc_spb_password, rq.Password.c_str());
    // An empty server attaches to the local manager; "db1" gives "db1:service_mgr".
    const std::string name = rq.Server.empty() ? "service_mgr" : rq.Server + ":service_mgr";
    svc = prov->attachServiceManager(&st, name.c_str(), attach->getBufferLength(&st), attach->getBuffer(&st));

    start = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
    start->insertTag(&st, isc_action_svc_backup);
    start->insertString(&st, isc_spb_dbname, rq.Database.c_str());
    start->insertString(&st, isc_spb_bkp_file, rq.BackupFile.c_str());
    start->insertInt(&st, isc_spb_options, isc_spb_bkp_ignore_limbo | isc_spb_bkp_no_garbage_collect);
    // Without verbose the service sends no progress lines for the loop below to pass on.
    start->insertTag(&st, isc_spb_verbose);
    svc->start(&st, start->getBufferLength(&st), start->getBuffer(&st));

    const unsigned char req[] = {isc_info_svc_line};
    unsigned char out[4096];
    for (;;) {
      svc->query(&st, 0, nullptr, sizeof req, req, sizeof out, out);
      if (out[0] != isc_info_svc_line) break;
      // The reply is a tag byte, a two-byte length with the low byte first, then the text: 05 00
      // means five characters starting at offset 3.
      const unsigned len = static_cast<unsigned>(isc_portable_integer(out + 1, 2));
      if (!len) break;
      const std::string line(reinterpret_cast<const char*>(out) + 3, len);
      // gbak reports its failures in the output ("gbak: ERROR:...") as well.
      if (platform::util::ContainsText(line, "ERROR:")) {
        sawError = true;
        // Keeps the first error line, usually the cause of later ones; an exception still
        // overwrites it.
        if (error.empty()) error = platform::util::Trim(line);
      }
      if (onLine && !onLine(line)) {
        stopped = true;
        break;
      }
    }
  } catch (const FbException& e) {
    ok = false;
    error = StatusText(master, e);
  }
  if (start) start->dispose();
  if (attach) attach->dispose();
  if (svc) {
    try {
      svc->detach(&st);
    } catch (const FbException&) {
      // A successful detach also frees the interface, so release is needed only when it throws.
      svc->release();
    }
  }
  status->dispose();
  if (stopped) return false;
  return ok && !sawError;
}

}  // namespace updater::internal
