#pragma once
// The database client that stands in for the updater's two dbExpress
// connections: one Firebird connection over Qt SQL's QIBASE driver, used only
// from the thread that opened it, every statement committed on its own.
#include <QSqlDatabase>

#include <string>

namespace updater::internal {

class TSQLConnection {
public:
  TSQLConnection();
  ~TSQLConnection();
  TSQLConnection(const TSQLConnection&) = delete;
  TSQLConnection& operator=(const TSQLConnection&) = delete;

  // A plain path opens the file through the embedded engine; "host/port:path"
  // or "host:path" reaches a server.
  std::string Database;
  std::string UserName = "SYSDBA";
  std::string Password;  // never logged or shown

  // False with `error` set (the address, never the credentials) when it cannot open.
  bool Open(std::string& error);
  void Close();
  bool Connected() const;
  // The Qt connection; valid while open.
  QSqlDatabase Db() const;

private:
  QString name_;
};

}  // namespace updater::internal
