/*
 * Owns one Firebird attachment and lets a running operation on it be cancelled. Open builds the
 * database object and keeps the raw client handle, which Cancelar uses to interrupt the engine.
 * Once a stop is requested, later calls to Open are refused.
 */
#include "updater/core/executor/internal/sql_connection.h"

#include <ibase.h>

#include <QSqlDriver>
#include <QVariant>

#include "platform/db/connection.h"

namespace updater::internal {

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection() { Close(); }

bool TSQLConnection::Open(std::string& error) {
  Close();
  if (cancelado_) {
    error = "Operação interrompida.";
    return false;
  }
  platform::db::TConnectionParams p = platform::db::TConnectionParams::FromAddress(Database);
  p.user = UserName;
  p.password = Password;
  db_ = std::make_unique<platform::db::TDatabase>(p);
  try {
    db_->Open();
    dialect_ = platform::db::DatabaseDialect(Db());
  } catch (const std::exception& e) {
    error = e.what();
    db_.reset();
    return false;
  }
  const QSqlDatabase d = Db();
  const QVariant h = d.driver() ? d.driver()->handle() : QVariant();
  // The type check guards the cast; if it fails, handle_ stays 0 and Cancelar just sets the flag.
  if (h.metaType() == QMetaType::fromType<isc_db_handle>()) handle_ = *static_cast<const isc_db_handle*>(h.constData());
  // A stop that came while the attachment was being made.
  if (cancelado_) Cancelar();
  return true;
}

void TSQLConnection::Close() {
  // Cleared before closing, so a later Cancelar finds no handle to use.
  handle_ = 0;
  if (!db_) return;
  db_->Close();
  db_.reset();
}

bool TSQLConnection::Connected() const { return db_ && db_->Connected(); }

QSqlDatabase TSQLConnection::Db() const {
  return db_ ? db_->DefaultTransaction().Connection() : QSqlDatabase();
}

void TSQLConnection::Cancelar() {
  // Set before the handle is read, so an Open still in progress sees it afterwards and cancels
  // itself.
  cancelado_ = true;
  isc_db_handle h = handle_;
  if (!h) return;
  // A handle closed meanwhile is refused by the engine with an error status.
  ISC_STATUS_ARRAY status{};
  fb_cancel_operation(status, &h, fb_cancel_raise);
}

}  // namespace updater::internal
