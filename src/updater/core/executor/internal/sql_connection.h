#pragma once
// The database client that stands in for the updater's two dbExpress
// connections: one Firebird connection of the shared database layer, used
// only from the thread that opened it, every statement committed on its own.
#include <QSqlDatabase>

#include <atomic>
#include <memory>
#include <string>

namespace platform::db {
class TDatabase;
}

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
  std::string Password;  // empty: ISC_PASSWORD of the environment; never logged

  // False with `error` set (the address, never the credentials) when it cannot open.
  bool Open(std::string& error);
  void Close();
  bool Connected() const;
  // The Qt connection; valid while open.
  QSqlDatabase Db() const;
  // The database's own SQL dialect (1 or 3), read when it opens; its update
  // statements run in it.
  int Dialect() const { return dialect_; }

  // A stop of the run, from any thread: the engine cancels the statement
  // running on this connection, and every later one is refused, so a long
  // statement never holds the stop back.
  void Cancelar();
  bool Cancelado() const { return cancelado_; }

private:
  std::unique_ptr<platform::db::TDatabase> db_;
  // The engine's handle of the open attachment (0 when closed): the one
  // thing another thread reads, and the engine checks it before using it.
  std::atomic<unsigned> handle_{0};
  std::atomic<bool> cancelado_{false};
  int dialect_ = 3;
};

}  // namespace updater::internal
