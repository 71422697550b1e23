/*
 * Runs SQL text against Firebird through Qt and turns failures into exceptions or messages. SetSQL
 * stores the text and collects its parameter names; Open and ExecSQL then both go through Run,
 * which chooses between a self-committing engine call and a QSqlQuery. After Open, rows are read
 * one at a time with Next until Eof. Queries use the connection's wrapped TSQLConnection, whose
 * stop flag is checked before a statement runs and before Next moves, and surfaces as
 * EInterrompido. Connection failures go to DoErrorMessage instead of being thrown.
 */
#include "updater/core/executor/connection.h"

#include <cctype>

#include <QSqlError>
#include <QSqlRecord>

#include "platform/db/connection.h"
#include "updater/core/executor/internal/sql_connection.h"
#include "updater/core/model/msg_manager.h"
#include "updater/core/executor/statements.h"

namespace updater {

std::unique_ptr<TDBCQuery> TDBCCustomConnection::CreateQuery() { return nullptr; }

bool TDBCCustomConnection::CreateDatabase() {
  DoErrorMessage("CREATE DATABASE not implemented (" + ClassName() + ").");
  return false;
}

void TDBCCustomConnection::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage)
    OnErrorMessage(this, aText);
  else
    DoShowMessage(aText);
}

std::string TDBCCustomConnection::TestConnectInfo() const {
  // A connection that is closed, or whose type is not InterBase, yields an empty string.
  if (!GetConnected() || fDatabaseType != TDatabaseType::dbInterBase) return {};
  const auto& d = fIBServerOptions.IBDatabaseOptions();
  const auto n = [](long v) { return std::to_string(v); };
  std::string s = d.ServerVersion + " (" + d.ServerImplementation + ")\r\n";
  s += "Client library: " + fConnectionOptions.ClientLibrary + "\r\n";
  s += "Database name : " + DatabaseName() + "\r\n";
  s += "Character set : " + fIBServerOptions.DBCharSet() + "\r\n";
  s += "ODS version   : " + n(d.ODSMajorVersion) + "." + n(d.ODSMinorVersion) + "\r\n";
  s += "SQL Dialect   : " + n(d.DBSQLDialect) + "\r\n";
  s += "Sweep interval: " + n(d.SweepInterval) + "\r\n";
  s += "Page size     : " + n(d.PageSize) + "\r\n";
  s += std::string("Read-only     : ") + (d.ReadOnly ? "True" : "False") + "\r\n";
  s += std::string("Forced writes : ") + (d.ForcedWrites ? "On" : "Off") + "\r\n";
  // Pages times bytes per page, in units of 1024: 2048 buffers of 8192 bytes show as 16384 Kb.
  s += "Buffers       : " + n(d.NumBuffers) + " pages " + "(" + n(long(d.NumBuffers) * d.PageSize / 1024) +
       " Kb)";
  return s;
}

// Copies the types and options; the name, the event handlers and a derived class's wrapped
// connection stay as they were.
void TDBCCustomConnection::Assign(const TDBCCustomConnection& o) {
  fConnectionType = o.fConnectionType;
  fDatabaseType = o.fDatabaseType;
  fConnectionOptions.Assign(o.fConnectionOptions);
  fIBServerOptions.Assign(o.fIBServerOptions);
}

TParam* TDBCQuery::ParamByName(const std::string& name) {
  // Parameter names are not case-sensitive, as in the SQL text.
  const auto upper = [](std::string s) {
    // toupper is undefined for negative values other than EOF, so a byte above 127 must go through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (auto& p : params_)
    if (upper(p.Name) == upper(name)) return &p;
  return nullptr;
}

// A single left-to-right scan in which each branch leaves i on the last character it consumed. For
// "a = :ID and b = ':X' and c = :ID" it skips the quoted :X, drops the repeated ID and returns
// just ID.
std::vector<std::string> ParamNames(const std::string& text) {
  std::vector<std::string> names;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      // A doubled quote, as in 'it''s', closes one literal and opens the next at once, so the scan
      // stays in step; an unclosed literal runs to the end of the text.
      for (++i; i < n && text[i] != c; ++i) {
      }
    } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t e = text.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 1;
    } else if (c == ':' && i + 1 < n && (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) {
      size_t j = i + 1;
      while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '$')) ++j;
      std::string name = text.substr(i + 1, j - i - 1);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      i = j - 1;
    }
  }
  return names;
}

TDBCConnectionDBX::TDBCConnectionDBX() {
  fDatabaseType = TDatabaseType::dbInterBase;
  fConnectionType = TconnectionType::cnDBX;
}

bool TDBCConnectionDBX::GetConnected() const { return database_ && database_->Connected(); }

// Asking for the state already held does nothing, so the events fire on real changes. A failed
// Open is reported after the before-connect event has fired, and the after-connect event is then
// left out.
void TDBCConnectionDBX::SetConnected(bool v) {
  if (!database_) return;
  if (v && !GetConnected()) {
    DoBeforeConnect();
    std::string err;
    if (!database_->Open(err)) DoErrorMessage(err);
    if (GetConnected()) DoAfterConnect();
  } else if (!v && GetConnected()) {
    DoBeforeDisconnect();
    if (InTransaction()) Commit();
    database_->Close();
    DoAfterDisconnect();
  }
}

std::unique_ptr<TDBCQuery> TDBCConnectionDBX::CreateQuery() { return std::make_unique<TDBCDBXQuery>(this); }

void TDBCConnectionDBX::ReConnect(const std::string& /*aCharSet*/) {
  if (!database_) return;
  if (database_->Connected()) database_->Close();
  std::string err;
  if (!database_->Open(err)) DoErrorMessage(err);
}

bool TDBCConnectionDBX::CreateDatabase() {
  DoErrorMessage(ClassName() + " (" + Name + "): CreateDatabase not supported.");
  return false;
}

std::string TDBCConnectionDBX::DatabaseName() const { return database_ ? database_->Database : std::string(); }

bool TDBCConnectionDBX::StopRequested() const { return database_ && database_->Cancelado(); }

// The wrapped connection is taken once, here: a later SetDatabase on c does not reach this query,
// and c must not be null.
TDBCDBXQuery::TDBCDBXQuery(TDBCConnectionDBX* c) : TDBCQuery(c), db_(c->Database()) {}

void TDBCDBXQuery::SetSQL(const std::vector<std::string>& lines) {
  sql_ = lines;
  text_ = JoinLines(lines, "\n");
  // The flag is read at this moment, so SetParamCheck has to come before SetSQL. With it off, text
  // containing colons of its own, such as a procedure body, runs unbound. New text also discards
  // values set earlier.
  if (paramCheck_) {
    std::vector<TParam> ps;
    for (const auto& n : ParamNames(text_)) ps.push_back({n, QVariant()});
    params_ = std::move(ps);
  } else {
    params_.clear();
  }
}

void TDBCDBXQuery::Run(bool select) {
  // Tested ahead of the connection state, so that a stopped run ends as a stop and not as a
  // disconnection error.
  if (db_ && db_->Cancelado()) throw EInterrompido();
  if (!db_ || !db_->Connected()) throw EDBCQueryError("Disconnected from database...");
  if (!select && (!paramCheck_ || params_.empty())) {
    // Committed on its own through the engine, so that what the engine
    // refuses only at commit (most DDL checks the stored rows there) is an
    // error of this statement and leaves no transaction open.
    query_.reset();
    try {
      platform::db::ExecuteCommitted(db_->Db(), text_, db_->Dialect());
    } catch (const std::exception& e) {
      eof_ = true;
      // The engine's "operation was cancelled" of a stop is no error of the statement.
      if (db_->Cancelado()) throw EInterrompido();
      throw EDBCQueryError(e.what());
    }
    return;
  }
  query_ = std::make_unique<QSqlQuery>(db_->Db());
  // Rows are fetched forward without Qt caching the ones already passed, which keeps memory low on
  // large tables.
  query_->setForwardOnly(true);
  bool ok;
  if (paramCheck_ && !params_.empty()) {
    ok = query_->prepare(QString::fromStdString(text_));
    if (ok) {
      for (const auto& p : params_) query_->bindValue(QStringLiteral(":") + QString::fromStdString(p.Name), p.Value);
      ok = query_->exec();
    }
  } else {
    ok = query_->exec(QString::fromStdString(text_));
  }
  // The driver commits a statement run outside a transaction itself and
  // reports a refused commit only in lastError.
  if (ok && !select && query_->lastError().type() != QSqlError::NoError) ok = false;
  if (!ok) {
    // The message is copied out first because the reset destroys the query that holds it.
    std::string msg = query_->lastError().text().toStdString();
    query_.reset();
    eof_ = true;
    if (db_->Cancelado()) throw EInterrompido();
    throw EDBCQueryError(msg.empty() ? "Statement failed" : msg);
  }
  if (select) {
    // Steps onto the first row at once, so fields are readable right after Open without a Next; an
    // empty result leaves eof_ true.
    eof_ = !query_->next();
    active_ = true;
  } else {
    query_->finish();
    query_.reset();
  }
}

void TDBCDBXQuery::Open() { Run(true); }

void TDBCDBXQuery::Close() {
  query_.reset();
  active_ = false;
  eof_ = true;
}

void TDBCDBXQuery::First() {
  if (query_ && query_->first()) eof_ = false;
}

void TDBCDBXQuery::Next() {
  if (db_ && db_->Cancelado()) throw EInterrompido();
  // A closed query counts as being at its end, so a read loop testing Eof terminates.
  eof_ = !query_ || !query_->next();
}

void TDBCDBXQuery::ExecSQL() { Run(false); }

QVariant TDBCDBXQuery::FieldByName(const std::string& name) const {
  // Reading with no current row gives an invalid QVariant instead of touching the driver.
  if (!query_ || eof_) return {};
  return query_->value(QString::fromStdString(name));
}

}  // namespace updater

namespace updater {
int TDBCDBXQuery::FieldCount() const { return query_ ? query_->record().count() : 0; }
QVariant TDBCDBXQuery::Field(int i) const { return (query_ && !eof_) ? query_->value(i) : QVariant(); }
}  // namespace updater
