#include "platform/db/attachments.h"

#include <algorithm>
#include <utility>

#include "platform/db/query.h"
#include "platform/util/text/text.h"

namespace platform::db {

namespace {

struct TAttachment {
  std::string user, host, address, process, pid, serverPid, protocol;
  bool self = false;
};

// Whether `a` is an attachment of the program that opened `self`.
bool SameProgram(const TAttachment& a, const TAttachment& self) {
  // Embedded: the engine runs inside the program, so its process is the program's.
  if (a.protocol.empty() || self.protocol.empty())
    return a.protocol.empty() && self.protocol.empty() && a.serverPid == self.serverPid;
  return !a.pid.empty() && a.pid == self.pid && a.host == self.host && a.address == self.address;
}

}  // namespace

std::vector<std::string> OtherAttachments(const TConnectionParams& p) {
  std::vector<TAttachment> all;
  {
    TDatabase db(p);
    TQuery q(db.DefaultTransaction(),
             "SELECT MON$USER, MON$REMOTE_HOST, MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS, MON$REMOTE_PID, "
             "MON$SERVER_PID, MON$REMOTE_PROTOCOL, IIF(MON$ATTACHMENT_ID = CURRENT_CONNECTION, 1, 0) "
             "FROM MON$ATTACHMENTS WHERE COALESCE(MON$SYSTEM_FLAG, 0) = 0 ORDER BY MON$ATTACHMENT_ID");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      TAttachment a;
      a.user = util::Trim(q.Field(0).AsString());
      a.host = util::Trim(q.Field(1).AsString());
      a.address = util::Trim(q.Field(2).AsString());
      // "address/port": the port differs from one connection to the next.
      if (const size_t port = a.address.rfind('/'); port != std::string::npos) a.address.erase(port);
      a.process = util::Trim(q.Field(3).AsString());
      a.pid = util::Trim(q.Field(4).AsString());
      a.serverPid = util::Trim(q.Field(5).AsString());
      a.protocol = util::Trim(q.Field(6).AsString());
      a.self = q.Field(7).AsInteger() == 1;
      all.push_back(std::move(a));
    }
  }
  const auto self = std::find_if(all.begin(), all.end(), [](const TAttachment& a) { return a.self; });
  // A program holds several connections (one per transaction of its data
  // module): it is named once, by its process, with their count.
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, int>> programs;  // key, connections
  for (const TAttachment& a : all) {
    if (a.self || (self != all.end() && SameProgram(a, *self))) continue;
    std::string l = a.user.empty() ? std::string("(usuário desconhecido)") : a.user;
    l += " em " + (a.host.empty() ? std::string("máquina sem nome") : a.host);
    if (!a.address.empty()) l += " (" + a.address + ")";
    l += ", programa " + (a.process.empty() ? std::string("desconhecido") : a.process);
    const std::string key = l + "\n" + a.pid + "\n" + a.serverPid;
    auto e = std::find_if(programs.begin(), programs.end(), [&](const auto& x) { return x.first == key; });
    if (e != programs.end()) {
      ++e->second;
      continue;
    }
    programs.emplace_back(key, 1);
    lines.push_back(std::move(l));
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (programs[i].second > 1) lines[i] += " (" + std::to_string(programs[i].second) + " conexões)";
  return lines;
}

}  // namespace platform::db
