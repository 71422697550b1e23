/*
 * Creates, drops, backs up and restores Firebird databases through the client library's object
 * interface. Creating and dropping build a parameter block and talk to the database directly;
 * backup and restore fill in a start block and hand it to a common runner, which attaches to the
 * service manager, starts the task and reads its output until it ends. Firebird errors surface as
 * exceptions inside these calls and leave as EDatabaseError with the database address added.
 */
#include "platform/db/services.h"

#include <firebird/Interface.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace platform::db {

namespace {

using namespace Firebird;

IMaster* Master() { return fb_get_master_interface(); }

// The text is cut to the buffer if the message is longer. The cast is there because formatStatus
// takes a pointer that is not const.
std::string StatusText(const IStatus* status) {
  char buf[2048];
  Master()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus*>(status));
  return buf;
}

// Owns a status and turns its errors into EDatabaseError.
class Status {
public:
  Status() : status_(Master()->getStatus()), wrapper_(status_) {}
  ~Status() { status_->dispose(); }
  // Taking the address of a Status yields the wrapper, not the object itself, so &status can be
  // passed straight to Firebird calls. The wrapper throws FbException when a call reports errors.
  ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
  // Must stay declared before the wrapper, which is constructed from it.
  IStatus* status_;
  ThrowStatusWrapper wrapper_;
};

// The error vector starts with isc_arg_gds followed by the main error code; that code is passed on
// so callers can tell errors apart, or 0 if the vector begins otherwise. The context goes on a
// line of its own after the engine's text.
[[noreturn]] void Raise(const FbException& e, const std::string& context) {
  const ISC_STATUS* v = e.getStatus()->getErrors();
  long gds = (v && v[0] == isc_arg_gds) ? static_cast<long>(v[1]) : 0;
  throw EDatabaseError(StatusText(e.getStatus()) + (context.empty() ? "" : "\n" + context), 0, gds);
}

struct XpbDeleter {
  void operator()(IXpbBuilder* b) const { if (b) b->dispose(); }
};
using Xpb = std::unique_ptr<IXpbBuilder, XpbDeleter>;

// The kind chooses the block's format, and the null buffer of length 0 makes it start empty.
Xpb NewXpb(ThrowStatusWrapper* st, unsigned kind) {
  return Xpb(Master()->getUtilInterface()->getXpbBuilder(st, kind, nullptr, 0));
}

// The caller owns the returned service and must detach or release it. An empty password is left
// out of the block instead of being sent as an empty one.
IService* AttachService(ThrowStatusWrapper* st, const TConnectionParams& params) {
  Xpb spb = NewXpb(st, IXpbBuilder::SPB_ATTACH);
  spb->insertString(st, isc_spb_user_name, params.EffectiveUser().c_str());
  std::string pw = params.EffectivePassword();
  if (!pw.empty()) spb->insertString(st, isc_spb_password, pw.c_str());
  std::string addr = ServiceManagerAddress(params.server);
  return Master()->getDispatcher()->attachServiceManager(st, addr.c_str(), spb->getBufferLength(st), spb->getBuffer(st));
}

// Reads the service's output line by line until the engine says the service
// has stopped, so that the file it writes is whole and a restored database is
// back on line. An empty answer does not end the reading: a loaded engine may
// answer before it has its next line, and a service whose lines are no longer
// read waits for its reader and never stops.
void ReadUntilStopped(ThrowStatusWrapper* st, IService* svc, const TServiceLine& onLine) {
  const unsigned char lineRequest[] = {isc_info_svc_line};
  const unsigned char runningRequest[] = {isc_info_svc_running};
  std::vector<unsigned char> out(16 * 1024);
  for (;;) {
    svc->query(st, 0, nullptr, sizeof lineRequest, lineRequest, static_cast<unsigned>(out.size()), out.data());
    const unsigned char* p = out.data();
    // A line answer is a tag byte, a two-byte length with the low byte first, then the text.
    // Length bytes 5 and 0 mean five characters, starting at p + 3.
    const unsigned len = *p == isc_info_svc_line ? static_cast<unsigned>(isc_portable_integer(p + 1, 2)) : 0;
    if (len > 0) {
      std::string line(reinterpret_cast<const char*>(p + 3), len);
      // Without a callback the lines are still read and dropped, since the service waits for its
      // reader. The exception passes through RunService, which releases the service.
      if (onLine && !onLine(line)) throw EDatabaseError("Operação interrompida.");
      continue;
    }
    unsigned char running[16] = {};
    svc->query(st, 0, nullptr, sizeof runningRequest, runningRequest, sizeof running, running);
    // Asked only after an empty line answer. The state is a four-byte number after the tag, 0
    // meaning stopped; an answer with another tag ends the reading too.
    if (running[0] != isc_info_svc_running || isc_portable_integer(running + 1, 4) == 0) return;
    // The pause keeps the loop from spinning while the service works; it is skipped as long as
    // lines keep coming.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Two blocks are used: one with the login to attach, and one that fill completes with the action
// and its options to start it. The call blocks until the service has stopped.
void RunService(const TConnectionParams& params, const std::function<void(ThrowStatusWrapper*, IXpbBuilder*)>& fill,
                const TServiceLine& onLine, const std::string& context) {
  Status status;
  IService* svc = nullptr;
  try {
    svc = AttachService(&status, params);
    Xpb spb = NewXpb(&status, IXpbBuilder::SPB_START);
    fill(&status, spb.get());
    svc->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
    ReadUntilStopped(&status, svc, onLine);
    // A successful detach also gives up the interface, so release belongs to the failing paths
    // only.
    svc->detach(&status);
  } catch (const FbException& e) {
    // The pointer is still null when attaching itself failed.
    if (svc) svc->release();
    Raise(e, context);
  } catch (...) {
    // Reached when the callback stops the service or raises an error of its own, which is passed
    // on unchanged.
    if (svc) svc->release();
    throw;
  }
}

}  // namespace

// "host" gives "host:service_mgr".
std::string ServiceManagerAddress(const std::string& server) {
  return server.empty() ? "service_mgr" : server + ":service_mgr";
}

void CreateDatabase(const TConnectionParams& params, const TCreateOptions& options) {
  Status status;
  try {
    Xpb dpb = NewXpb(&status, IXpbBuilder::DPB);
    dpb->insertInt(&status, isc_dpb_page_size, options.pageSize);
    dpb->insertString(&status, isc_dpb_user_name, params.EffectiveUser().c_str());
    std::string pw = params.EffectivePassword();
    if (!pw.empty()) dpb->insertString(&status, isc_dpb_password, pw.c_str());
    // This is the character set stored as the new database's default; the next entry is the one
    // this connection uses, and the two may differ.
    dpb->insertString(&status, isc_dpb_set_db_charset, options.charset.c_str());
    dpb->insertString(&status, isc_dpb_lc_ctype, params.charset.empty() ? "UTF8" : params.charset.c_str());
    dpb->insertInt(&status, isc_dpb_force_write, options.forcedWrites ? 1 : 0);
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    std::string addr = params.Address();
    IAttachment* a = Master()->getDispatcher()->createDatabase(&status, addr.c_str(), dpb->getBufferLength(&status),
                                                               dpb->getBuffer(&status));
    // Creating a database leaves it attached. The attachment is closed here so that the caller
    // connects in the ordinary way.
    a->detach(&status);
  } catch (const FbException& e) {
    Raise(e, params.Address());
  }
}

void DropDatabase(const TConnectionParams& params) {
  Status status;
  try {
    Xpb dpb = NewXpb(&status, IXpbBuilder::DPB);
    dpb->insertString(&status, isc_dpb_user_name, params.EffectiveUser().c_str());
    std::string pw = params.EffectivePassword();
    if (!pw.empty()) dpb->insertString(&status, isc_dpb_password, pw.c_str());
    std::string addr = params.Address();
    IAttachment* a = Master()->getDispatcher()->attachDatabase(&status, addr.c_str(), dpb->getBufferLength(&status),
                                                               dpb->getBuffer(&status));
    // A drop works on an open attachment, hence the attach above. A successful drop ends that
    // attachment together with the database, so no detach follows.
    a->dropDatabase(&status);
  } catch (const FbException& e) {
    Raise(e, params.Address());
  }
}

void BackupDatabase(const TConnectionParams& params, const std::string& backupFile, const TServiceLine& onLine,
                    const TBackupOptions& options) {
  RunService(
      params,
      [&](ThrowStatusWrapper* st, IXpbBuilder* spb) {
        spb->insertTag(st, isc_action_svc_backup);
        // The path goes without the server, because the service already runs there; the full
        // address serves only as error context.
        spb->insertString(st, isc_spb_dbname, params.database.c_str());
        spb->insertString(st, isc_spb_bkp_file, backupFile.c_str());
        int flags = 0;
        if (options.ignoreLimbo) flags |= isc_spb_bkp_ignore_limbo;
        if (options.noGarbageCollection) flags |= isc_spb_bkp_no_garbage_collect;
        // The options are bits of one number, so both choices go in a single entry, and none is
        // sent when neither is set.
        if (flags) spb->insertInt(st, isc_spb_options, flags);
        // The progress lines come from this tag, and with them the callback's chance to stop the
        // backup.
        if (options.verbose) spb->insertTag(st, isc_spb_verbose);
      },
      onLine, params.Address());
}

// The file comes first here, the reverse of BackupDatabase. Returning means the service has
// stopped, not merely that it was started.
void RestoreDatabase(const std::string& backupFile, const TConnectionParams& params, const TServiceLine& onLine,
                     const TRestoreOptions& options) {
  RunService(
      params,
      [&](ThrowStatusWrapper* st, IXpbBuilder* spb) {
        spb->insertTag(st, isc_action_svc_restore);
        spb->insertString(st, isc_spb_bkp_file, backupFile.c_str());
        spb->insertString(st, isc_spb_dbname, params.database.c_str());
        // One of the two modes is always sent; create makes the engine refuse an existing
        // database.
        spb->insertInt(st, isc_spb_options, options.replace ? isc_spb_res_replace : isc_spb_res_create);
        spb->insertInt(st, isc_spb_res_page_size, options.pageSize);
        if (options.verbose) spb->insertTag(st, isc_spb_verbose);
      },
      onLine, params.Address());
}

}  // namespace platform::db
