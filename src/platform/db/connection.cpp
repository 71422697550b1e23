/*
 * Opens one Qt SQL connection per named transaction and carries begin, commit and rollback across
 * connections that the server drops. RaiseSqlError turns driver errors into exceptions and, on a
 * network failure, raises a process-wide counter. A transaction compares its own copy of that
 * counter before it uses its connection and asks the server for a sign of life only when the two
 * differ. Dead connections are dropped and opened again at the next use, but work that was active
 * on one is reported as lost. Where Qt has no call for the job, the raw Firebird handle is taken
 * from the driver.
 */
#include "platform/db/connection.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/util/text/text.h"

namespace platform::db {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A variable that is set but empty counts as not set, so `def` is returned.
std::string EnvOr(const char* name, const std::string& def) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : def;
}

std::string UpperTrim(std::string_view s) { return platform::util::UpperCase(platform::util::Trim(s)); }

// Qt keeps its connection names in one registry for the process. The number gives each TDatabase a
// prefix of its own, such as "dunel-db-1-", so two objects on the same database never share a
// connection.
std::atomic<int> gDatabaseCounter{0};
// Connections the server dropped, counted over the process: each transaction
// checks its own connection once after every new loss.
std::atomic<int> gLosses{0};

// One cheap round trip to the server: false when the connection is dead.
bool Alive(const QSqlDatabase& db) {
  QSqlDriver* driver = db.driver();
  const QVariant h = driver ? driver->handle() : QVariant();
  // Without a Firebird handle there is nothing to ask, so the connection is not declared dead.
  // Revalidate has already dealt with the closed ones.
  if (!db.isOpen() || h.metaType() != QMetaType::fromType<isc_db_handle>()) return true;
  isc_db_handle dbh = *static_cast<const isc_db_handle*>(h.constData());
  if (!dbh) return false;
  ISC_STATUS_ARRAY status{};
  // The answer itself is not read: only whether the request came back without an error matters.
  const char items[] = {isc_info_ods_version, isc_info_end};
  char buf[32]{};
  return isc_database_info(status, &dbh, sizeof items, items, sizeof buf, buf) == 0;
}

std::string Lost(const std::string& address) { return std::string(kConexaoPerdida) + "\n" + address; }

}  // namespace

// The search is case sensitive, which is why "connection shutdown" stands in the list in both
// spellings.
bool IsNetworkFailure(std::string_view t) {
  static constexpr std::string_view kMarks[] = {
      "Error reading data from the connection", "Error writing data to the connection", "connection shutdown",
      "Connection lost to database",            "Unable to complete network request",   "connection rejected by remote",
      "Failed to establish a connection",       "Connection shutdown",                  "connection lost",
  };
  for (std::string_view m : kMarks)
    if (t.find(m) != std::string_view::npos) return true;
  return false;
}

// The text is searched as well because the code is 0 when the driver gave no numeric one.
bool EDatabaseError::IsUniqueViolation() const {
  std::string m = what();
  return sqlCode_ == -803 || m.find("violation of PRIMARY or UNIQUE KEY") != std::string::npos;
}

// Code -901 is shared by many unrelated errors, so it counts only together with "lock conflict".
// RepeteEmConflito repeats its work on the strength of this answer.
bool EDatabaseError::IsUpdateConflict() const {
  std::string m = what();
  return sqlCode_ == -913 || (sqlCode_ == -901 && m.find("lock conflict") != std::string::npos) ||
         m.find("update conflicts with concurrent update") != std::string::npos ||
         m.find("deadlock") != std::string::npos;
}

void RaiseSqlError(const QSqlError& error, const std::string& context) {
  std::string text = error.databaseText().trimmed().toStdString();
  std::string driver = error.driverText().trimmed().toStdString();
  // The driver's text goes in front of the engine's, unless it is the only one or already
  // contained in it.
  if (text.empty()) text = driver;
  else if (!driver.empty() && text.find(driver) == std::string::npos) text = driver + "\n" + text;
  bool ok = false;
  int code = error.nativeErrorCode().toInt(&ok);
  if (IsNetworkFailure(text)) {
    // Counted before the throw, so that the next Revalidate of every transaction, the failing one
    // included, sees a difference and checks its connection.
    ++gLosses;
    throw EConnectionLost(std::string(kConexaoPerdida), ok ? code : 0);
  }
  if (!context.empty()) text += "\n" + context;
  throw EEngineError(text, ok ? code : 0);
}

namespace {

std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  char buf[1024];
  const ISC_STATUS* p = status;
  // Each call writes one message and moves `p` on through the status vector; 0 means that none is
  // left.
  while (fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!text.empty()) text += "\n";
    text += buf;
  }
  return text;
}

}  // namespace

// Works on the raw handle beside Qt's own transaction and leaves the `active_` flag of
// TTransaction alone.
void ExecuteCommitted(const QSqlDatabase& db, std::string_view sql, int dialect) {
  QSqlDriver* driver = db.driver();
  const QVariant h = driver ? driver->handle() : QVariant();
  if (!db.isOpen() || h.metaType() != QMetaType::fromType<isc_db_handle>())
    throw EDatabaseError("Conexão fechada.");
  isc_db_handle dbh = *static_cast<const isc_db_handle*>(h.constData());
  ISC_STATUS_ARRAY status{};
  isc_tr_handle tr = 0;
  // The text and code are taken before the rollback, which writes to a status array of its own so
  // the first error survives. `tr` is still 0 when the start failed, and then there is nothing to
  // roll back.
  const auto fail = [&]() {
    const std::string text = StatusText(status);
    const int code = static_cast<int>(isc_sqlcode(status));
    if (tr) {
      ISC_STATUS_ARRAY ignored{};
      isc_rollback_transaction(ignored, &tr);
    }
    throw EEngineError(text, code);
  };
  if (isc_start_transaction(status, &tr, 1, &dbh, 0, nullptr)) fail();
  // The length 0 passed below makes the API read up to a terminating zero, which a string_view
  // does not guarantee; hence the copy.
  const std::string text(sql);
  const unsigned short d = dialect == 1 ? SQL_DIALECT_V5 : SQL_DIALECT_V6;
  if (isc_dsql_execute_immediate(status, &dbh, &tr, 0, text.c_str(), d, nullptr)) fail();
  if (isc_commit_transaction(status, &tr)) fail();
}

int DatabaseDialect(const QSqlDatabase& db) {
  QSqlDriver* driver = db.driver();
  const QVariant h = driver ? driver->handle() : QVariant();
  if (!db.isOpen() || h.metaType() != QMetaType::fromType<isc_db_handle>()) return 3;
  isc_db_handle dbh = *static_cast<const isc_db_handle*>(h.constData());
  ISC_STATUS_ARRAY status{};
  const char items[] = {isc_info_db_sql_dialect, isc_info_end};
  char buf[32]{};
  if (isc_database_info(status, &dbh, sizeof items, items, sizeof buf, buf)) return 3;
  if (buf[0] != isc_info_db_sql_dialect) return 3;
  // The reply is the item byte, a two-byte length and the value, low byte first. The bytes 1, 0, 3
  // after the item give a length of 1 and dialect 3.
  const short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
  const long v = isc_vax_integer(buf + 3, len);
  return v == 1 ? 1 : 3;
}

void ShutdownEngine() {
  fb_shutdown(0, fb_shutrsn_app_stopped);
}

// --- TConnectionParams -------------------------------------------------------

std::string TConnectionParams::Address() const {
  if (server.empty()) return database;
  return server + ":" + database;
}

// The first colon divides the address: "srv/3050:C:\data\x.fdb" gives server "srv/3050" and
// database "C:\data\x.fdb". A colon at position 0 or 1 does not divide, so a host name of one
// letter is read as a drive. An empty address gives an empty database.
TConnectionParams TConnectionParams::FromAddress(std::string_view address) {
  TConnectionParams p;
  size_t colon = address.find(':');
  // "C:\..." is a drive letter, not a server; a path starting with "/" has no server.
  if (colon == std::string_view::npos || colon <= 1 || address[0] == '/') {
    p.database = std::string(address);
  } else {
    p.server = std::string(address.substr(0, colon));
    p.database = std::string(address.substr(colon + 1));
  }
  return p;
}

std::string TConnectionParams::EffectiveUser() const {
  return user.empty() ? EnvOr("ISC_USER", "SYSDBA") : user;
}

std::string TConnectionParams::EffectivePassword() const {
  return password.empty() ? EnvOr("ISC_PASSWORD", "") : password;
}

// --- TDatabase ----------------------------------------------------------------

TDatabase::TDatabase(TConnectionParams params)
    : params_(std::move(params)), prefix_("dunel-db-" + std::to_string(++gDatabaseCounter) + "-") {}

// The order matters: Close releases the cursors and rolls back active work, then each transaction
// is destroyed, and only then is its Qt connection removed, since Qt wants no user of a connection
// left at that point. The name is copied first because it belongs to the object being destroyed.
TDatabase::~TDatabase() {
  Close();
  for (auto& t : transactions_) {
    std::string name = t->connectionName_;
    t.reset();
    QSqlDatabase::removeDatabase(Q(name));
  }
}

// Registers the connection with Qt once and afterwards only reopens it. A failed open removes the
// registration, so the next try builds it again from the parameters.
QSqlDatabase TDatabase::OpenConnection(const std::string& connectionName) {
  QString cn = Q(connectionName);
  if (!QSqlDatabase::contains(cn)) {
    QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", cn);
    if (!d.isValid())
      throw EConnectionError("O driver Firebird do Qt (QIBASE) não está disponível.\n" + Address());
    d.setDatabaseName(Q(Address()));
    d.setUserName(Q(params_.EffectiveUser()));
    d.setPassword(Q(params_.EffectivePassword()));
    QString opts = "ISC_DPB_LC_CTYPE=" + Q(params_.charset.empty() ? "UTF8" : params_.charset);
    if (!params_.role.empty()) opts += ";ISC_DPB_SQL_ROLE_NAME=" + Q(params_.role);
    d.setConnectOptions(opts);
  }
  // With false Qt does not open the connection by itself, so the failure of open() is seen and
  // reported here.
  QSqlDatabase d = QSqlDatabase::database(cn, false);
  if (!d.isOpen() && !d.open()) {
    QSqlError e = d.lastError();
    std::string text = e.databaseText().trimmed().toStdString();
    if (text.empty()) text = e.driverText().trimmed().toStdString();
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    // This copy must let go of the connection before it can be removed from Qt's registry.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(cn);
    // The address only: the user name and password stay out of every message.
    if (IsNetworkFailure(text)) throw EConnectionError(std::string(kServidorInacessivel) + "\n" + Address(), ok ? code : 0);
    throw EConnectionError(text + "\n" + Address(), ok ? code : 0);
  }
  return d;
}

void TDatabase::Open() { DefaultTransaction().Connection(); }

// The transactions stay in the list, so references to them remain valid and each opens its
// connection again at its next use.
void TDatabase::Close() {
  for (auto& t : transactions_) t->Close();
}

bool TDatabase::Connected() const {
  return std::any_of(transactions_.begin(), transactions_.end(), [](const auto& t) { return t->Connected(); });
}

TTransaction& TDatabase::DefaultTransaction() { return Transaction("DEFAULT"); }

std::vector<TTransaction*> TDatabase::Transactions() const {
  std::vector<TTransaction*> r;
  for (const auto& t : transactions_) r.push_back(t.get());
  return r;
}

// Names are compared trimmed and in upper case, so " default " finds "DEFAULT". Making a
// transaction opens no connection yet. Each one is held by pointer, so the references given out
// survive the growth of the vector.
TTransaction& TDatabase::Transaction(std::string_view name) {
  std::string key = UpperTrim(name);
  for (auto& t : transactions_)
    if (t->name_ == key) return *t;
  transactions_.push_back(std::unique_ptr<TTransaction>(new TTransaction(*this, key, prefix_ + key)));
  return *transactions_.back();
}

// --- TTransaction ---------------------------------------------------------------

TTransaction::TTransaction(TDatabase& db, std::string name, std::string connectionName)
    : db_(db), name_(std::move(name)), connectionName_(std::move(connectionName)), losses_(gLosses.load()) {}

TTransaction::~TTransaction() {
  for (TDataSet* ds : datasets_) ds->TransactionGone();
  // The loop runs over a copy, so a query that detaches itself while closing cannot disturb it.
  for (TQuery* q : std::vector<TQuery*>(queries_)) q->Close();
}

QSqlDatabase TTransaction::Connection() {
  // Work begun on a connection that died cannot go on on a new one.
  if (Revalidate()) throw EConnectionLost(Lost(db_.Address()));
  const bool wasOpen = Connected();
  QSqlDatabase d = db_.OpenConnection(connectionName_);
  // A connection just opened needs no check for losses that happened before it.
  if (!wasOpen) losses_ = gLosses.load();
  return d;
}

// With `losses_` at 2 and the counter at 3, the connection is tested once and 3 is stored; the
// following calls return at once until another loss is counted.
bool TTransaction::Revalidate() {
  const int now = gLosses.load();
  if (losses_ == now) return false;
  losses_ = now;
  if (!Connected() || Alive(QSqlDatabase::database(Q(connectionName_), false))) return false;
  // Read before Drop, which clears the flag.
  const bool wasActive = active_;
  Drop();
  return wasActive;
}

void TTransaction::Drop() {
  // The datasets keep the rows they read and what is being typed into them;
  // only the dead connection goes, and the next use opens a new one.
  active_ = false;
  LetGoOfCursors();
  {
    // The inner block ends this copy before removeDatabase is called. Unlike Close, Drop also
    // removes the registration.
    QSqlDatabase d = QSqlDatabase::database(Q(connectionName_), false);
    d.close();
  }
  QSqlDatabase::removeDatabase(Q(connectionName_));
}

bool TTransaction::Connected() const {
  QString cn = Q(connectionName_);
  return QSqlDatabase::contains(cn) && QSqlDatabase::database(cn, false).isOpen();
}

void TTransaction::LetGoOfCursors() {
  for (TDataSet* ds : std::vector<TDataSet*>(datasets_)) ds->ConnectionGone();
  // A query's cursor holds its statement on the connection: it is closed, so
  // that the attachment really goes.
  for (TQuery* q : std::vector<TQuery*>(queries_)) q->Close();
}

// Uncommitted work is rolled back, and the datasets are not read to the end first, as they are
// before a commit. The registration stays for the next opening.
void TTransaction::Close() {
  if (!QSqlDatabase::contains(Q(connectionName_))) return;
  // An open list stays as it was read and reads on, or again, over the
  // connection opened at its next use.
  LetGoOfCursors();
  QSqlDatabase d = QSqlDatabase::database(Q(connectionName_), false);
  if (active_) {
    d.rollback();
    active_ = false;
  }
  d.close();
}

void TTransaction::StartTransaction() {
  // The result is ignored on purpose: if an active transaction died, its flag is now clear and a
  // new one may begin.
  Revalidate();
  if (active_) throw EDatabaseError("A transação " + name_ + " já está ativa.");
  // Nothing has run yet: a connection found dead here is opened again once.
  for (int attempt = 0;; ++attempt) {
    QSqlError error;
    {
      QSqlDatabase d = Connection();
      if (d.transaction()) break;
      error = d.lastError();
    }
    try {
      RaiseSqlError(error, db_.Address());
    } catch (const EConnectionLost&) {
      // On the first failure Revalidate drops the dead connection and the next round opens a new
      // one; a second loss goes to the caller. Errors of another kind leave on the first round.
      if (attempt > 0) throw;
      Revalidate();
    }
  }
  active_ = true;
}

void TTransaction::BeforeEnd() {
  // Cursors opened inside the transaction die with it: read them to the end first.
  for (TDataSet* ds : std::vector<TDataSet*>(datasets_)) ds->FetchAllIfInTransaction();
}

// Does nothing when no transaction is active. Whatever the outcome, the transaction is over
// afterwards: a refused commit is rolled back and its error passed on, while a lost answer leads
// to the check below.
void TTransaction::Commit(const TCommitCheck& isThere) {
  if (Revalidate()) throw EConnectionLost(Lost(db_.Address()));
  if (!active_) return;
  BeforeEnd();
  QSqlError e;
  {
    QSqlDatabase d = Connection();
    if (d.commit()) {
      active_ = false;
      return;
    }
    e = d.lastError();
    active_ = false;
    try {
      RaiseSqlError(e);
    } catch (const EConnectionLost&) {
      // The commit went out and no answer came back: the server may have
      // committed before the connection fell. Only a read tells.
    } catch (...) {
      d.rollback();
      throw;
    }
  }
  // Stands outside the block above so that no copy of the connection is still alive when it is
  // removed.
  Drop();
  if (!isThere) throw ECommitUnknown(std::string(kGravacaoIncerta) + "\n" + db_.Address());
  bool there = false;
  try {
    StartTransaction();
    there = isThere(*this);
    // Ends the reading transaction. This inner commit has no check, so it cannot start another
    // round of checking.
    Commit();
  } catch (const EDatabaseError&) {
    try { Rollback(); } catch (...) {}
    throw ECommitUnknown(std::string(kGravacaoAConferir) + "\n" + db_.Address());
  }
  if (!there) throw EConnectionLost(std::string(kNaoGravado) + "\n" + db_.Address());
}

// If the connection died with the work on it, Revalidate has cleared the flag and the method
// returns quietly.
void TTransaction::Rollback() {
  Revalidate();
  if (!active_) return;
  BeforeEnd();
  QSqlDatabase d = Connection();
  // Cleared before the attempt, so the transaction counts as ended even when the rollback fails.
  active_ = false;
  if (d.rollback()) return;
  try {
    RaiseSqlError(d.lastError());
  } catch (const EConnectionLost&) {
    // The server that dropped the connection dropped its work with it.
    Revalidate();
  }
}

void TTransaction::Run(const std::function<void()>& work, const TCommitCheck& isThere) {
  // When joining, the commit or rollback is left to whoever started the transaction, and `isThere`
  // is not used.
  if (active_) { work(); return; }
  StartTransaction();
  try {
    work();
  } catch (...) {
    // A failing rollback must not replace the exception that `work` threw.
    try { Rollback(); } catch (...) {}
    throw;
  }
  Commit(isThere);
}

void TTransaction::ExecuteScript(std::string_view script, const std::function<void(const std::string&)>& onStatement) {
  QSqlDatabase d = Connection();
  for (const std::string& stmt : SplitScript(script)) {
    // Comments are stripped only to recognise the command; the engine receives the statement as
    // written.
    std::string u = UpperTrim(WithoutLeadingComments(stmt));
    // Client commands of isql that the engine does not know.
    if (u.rfind("SET SQL DIALECT", 0) == 0 || u.rfind("SET NAMES", 0) == 0 || u.rfind("SET AUTODDL", 0) == 0)
      continue;
    if (onStatement) onStatement(stmt);
    if (u == "COMMIT" || u == "COMMIT WORK") {
      // Starts again at once so that the rest of the script stays in an explicit transaction.
      // Outside one, the earlier statements are already committed and COMMIT has nothing to do.
      if (active_) { Commit(); StartTransaction(); }
      continue;
    }
    // Outside a transaction each statement is committed on its own, and an
    // error the engine reports at that commit is an error of the statement.
    if (!active_) {
      try {
        ExecuteCommitted(d, stmt);
      } catch (const EDatabaseError& e) {
        throw EDatabaseError(std::string(e.what()) + "\n" + stmt.substr(0, 200), e.SqlCode(), e.GdsCode());
      }
      continue;
    }
    QSqlQuery q(d);
    if (!q.exec(Q(stmt))) RaiseSqlError(q.lastError(), stmt.substr(0, 200));
  }
}

int64_t TTransaction::NextValue(std::string_view generator) {
  // A generator name cannot be passed as a parameter and is joined into the SQL text, so it is
  // checked first here and in the two methods below.
  CheckIdentifier(generator);
  QSqlQuery q(Connection());
  // Generators stand outside transaction control: a rollback does not give the number back, so
  // gaps can occur.
  if (!q.exec(Q("SELECT NEXT VALUE FOR " + std::string(generator) + " FROM RDB$DATABASE")) || !q.next())
    RaiseSqlError(q.lastError());
  return q.value(0).toLongLong();
}

int64_t TTransaction::GeneratorValue(std::string_view generator) {
  CheckIdentifier(generator);
  QSqlQuery q(Connection());
  // A step of 0 reads the value without advancing it.
  if (!q.exec(Q("SELECT GEN_ID(" + std::string(generator) + ", 0) FROM RDB$DATABASE")) || !q.next())
    RaiseSqlError(q.lastError());
  return q.value(0).toLongLong();
}

void TTransaction::SetGenerator(std::string_view generator, int64_t value) {
  CheckIdentifier(generator);
  QSqlQuery q(Connection());
  // SET GENERATOR takes effect at once, like the engine's own restart.
  if (!q.exec(Q("SET GENERATOR " + std::string(generator) + " TO " + std::to_string(value))))
    RaiseSqlError(q.lastError());
}

// The pointer is not owned, and attaching the same dataset twice keeps one entry. Detaching one
// that is not listed does nothing.
void TTransaction::Attach(TDataSet* ds) {
  if (std::find(datasets_.begin(), datasets_.end(), ds) == datasets_.end()) datasets_.push_back(ds);
}

void TTransaction::Detach(TDataSet* ds) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), ds), datasets_.end());
}

void TTransaction::Attach(TQuery* q) {
  if (std::find(queries_.begin(), queries_.end(), q) == queries_.end()) queries_.push_back(q);
}

void TTransaction::Detach(TQuery* q) { queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end()); }

}  // namespace platform::db
