/*
 * Manages one Firebird connection in Qt's registry of named connections. Open registers and opens
 * it, Close removes it, and the object itself keeps only the name and looks the connection up when
 * needed.
 */
#include "updater/core/internal/sql_connection.h"

#include <QSqlError>

#include <atomic>

namespace updater::internal {

namespace {
// Gives each object its own name, even across threads; Qt replaces a connection added under a name
// already in use.
std::atomic<int> gConnectionSeq{0};
}

TSQLConnection::TSQLConnection()
    : name_(QStringLiteral("updater-%1").arg(gConnectionSeq.fetch_add(1))) {}

TSQLConnection::~TSQLConnection() { Close(); }

bool TSQLConnection::Open(std::string& error) {
  Close();
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE"))) {
    error = "Firebird driver (QIBASE) not available";
    return false;
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
    db.setDatabaseName(QString::fromStdString(Database));
    db.setUserName(QString::fromStdString(UserName));
    if (!Password.empty()) db.setPassword(QString::fromStdString(Password));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (db.open()) return true;
    std::string text = db.lastError().text().toStdString();
    // An empty password would be found at every search and the loop would not end.
    if (!Password.empty()) {
      // A driver message must never carry the password.
      for (size_t p; (p = text.find(Password)) != std::string::npos;) text.replace(p, Password.size(), "***");
    }
    error = Database + ": " + text;
  }
  // Must follow the block above: Qt requires that no QSqlDatabase copy is alive when the
  // connection is removed.
  QSqlDatabase::removeDatabase(name_);
  return false;
}

void TSQLConnection::Close() {
  if (!QSqlDatabase::contains(name_)) return;
  {
    // Passing false looks the connection up without opening it.
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(name_);
}

bool TSQLConnection::Connected() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase TSQLConnection::Db() const { return QSqlDatabase::database(name_, false); }

}  // namespace updater::internal
