#include "updater/core/executor/internal/sql_connection.h"

#include "platform/db/connection.h"

namespace updater::internal {

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection() { Close(); }

bool TSQLConnection::Open(std::string& error) {
  Close();
  platform::db::TConnectionParams p = platform::db::TConnectionParams::FromAddress(Database);
  p.user = UserName;
  p.password = Password;
  db_ = std::make_unique<platform::db::TDatabase>(p);
  try {
    db_->Open();
    dialect_ = platform::db::DatabaseDialect(Db());
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    db_.reset();
    return false;
  }
}

void TSQLConnection::Close() {
  if (!db_) return;
  db_->Close();
  db_.reset();
}

bool TSQLConnection::Connected() const { return db_ && db_->Connected(); }

QSqlDatabase TSQLConnection::Db() const {
  return db_ ? db_->DefaultTransaction().Connection() : QSqlDatabase();
}

}  // namespace updater::internal
