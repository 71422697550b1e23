#pragma once
// Connections and named transactions over Qt SQL's Firebird driver.
//
// A TDatabase names one database (an embedded file or a server address) and
// hands out named transactions; each transaction is a connection of its own,
// so committing one never ends the work or the open cursors of another.
// Statements run outside an explicit transaction are committed on their own.
// Everything is used on the thread that created the TDatabase.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QSqlDatabase>

#include "platform/db/db_error.h"

namespace platform::db {

struct TConnectionParams {
  std::string server;    // "host" or "host/port"; empty: the embedded engine on `database`
  std::string database;  // file path (on the server when `server` is set)
  std::string user;      // empty: ISC_USER of the environment, else SYSDBA
  std::string password;  // empty: ISC_PASSWORD of the environment, else none
  std::string role;
  std::string charset = "UTF8";

  // What the client library is given: the path alone, or server + ":" + path.
  std::string Address() const;
  // Reads "host/port:path", "host:path" or a plain path back into server and database.
  static TConnectionParams FromAddress(std::string_view address);
  // The user and password that a connection will present (environment applied).
  std::string EffectiveUser() const;
  std::string EffectivePassword() const;
};

class TDatabase;
class TDataSet;
class TQuery;
class TTransaction;

// Reads, on a new connection of the transaction given, whether the work of a
// commit whose answer was lost is in the database (the row by the key just
// written, the values just saved, the row just deleted).
using TCommitCheck = std::function<bool(TTransaction&)>;

class TTransaction {
public:
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  ~TTransaction();

  const std::string& Name() const { return name_; }
  TDatabase& Database() const { return db_; }

  void StartTransaction();
  // A connection lost before the commit raises EConnectionLost: nothing was
  // written. Lost while the commit's answer was on its way, the server may
  // have committed or not: `isThere` reads it on a new connection; the work
  // found there is committed, the work not found raises EConnectionLost with
  // kNaoGravado, and without a check (kGravacaoIncerta) or a server to read
  // it on (kGravacaoAConferir) the commit raises ECommitUnknown. A caller that
  // gives a check reads the same before repeating the work.
  void Commit(const TCommitCheck& isThere = {});
  void Rollback();
  bool InTransaction() const { return active_; }

  // Runs `work` inside this transaction: joins it when it is already active,
  // otherwise starts it, commits after `work` and rolls back when it throws.
  void Run(const std::function<void()>& work, const TCommitCheck& isThere = {});

  // The Qt connection of this transaction, opened on first use, and opened
  // again after the server was lost. Raises EConnectionLost when this
  // transaction was active on the connection that was lost: its work is gone.
  QSqlDatabase Connection();
  bool Connected() const;
  void Close();

  // Runs a script of statements separated by ";" (SET TERM changes the
  // terminator, as isql does); `onStatement` sees each statement before it runs.
  void ExecuteScript(std::string_view script, const std::function<void(const std::string&)>& onStatement = {});

  // Generators (sequences): the next value, the current value, and a restart.
  int64_t NextValue(std::string_view generator);
  int64_t GeneratorValue(std::string_view generator);
  void SetGenerator(std::string_view generator, int64_t value);

  // Datasets with an open cursor on this connection finish reading before
  // this transaction ends, so a commit never cuts a grid short; when the
  // connection dies or is closed they keep their rows and read on over the
  // next one.
  void Attach(TDataSet* ds);
  void Detach(TDataSet* ds);
  // Queries with an open cursor hold a read transaction of the driver's on
  // this connection, which would keep the engine from letting it go: Close()
  // closes them first.
  void Attach(TQuery* q);
  void Detach(TQuery* q);

private:
  friend class TDatabase;
  TTransaction(TDatabase& db, std::string name, std::string connectionName);
  void BeforeEnd();
  // After a lost connection anywhere in the process: drops this one when it
  // is dead too; true when an active transaction died with it.
  bool Revalidate();
  void Drop();
  // The datasets reading on this connection let go of their cursors before it goes.
  void LetGoOfCursors();

  TDatabase& db_;
  std::string name_;
  std::string connectionName_;
  bool active_ = false;
  int losses_ = 0;  // the process's lost connections this one has been checked against
  std::vector<TDataSet*> datasets_;
  std::vector<TQuery*> queries_;
};

class TDatabase {
public:
  explicit TDatabase(TConnectionParams params);
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  const TConnectionParams& Params() const { return params_; }
  std::string Address() const { return params_.Address(); }

  // Opens the default transaction's connection; raises EConnectionError with
  // the engine's text and the address (never the credentials).
  void Open();
  void Close();
  bool Connected() const;

  TTransaction& DefaultTransaction();
  // The transaction of that name, made on first use.
  TTransaction& Transaction(std::string_view name);
  // Every transaction made so far.
  std::vector<TTransaction*> Transactions() const;

private:
  friend class TTransaction;
  QSqlDatabase OpenConnection(const std::string& connectionName);

  TConnectionParams params_;
  std::string prefix_;
  std::vector<std::unique_ptr<TTransaction>> transactions_;
};

// Raises EDatabaseError from a Qt SQL error; `context` (an address, a
// statement name) is added on its own line when not empty. A connection that
// the server dropped raises EConnectionLost with kConexaoPerdida instead,
// and every transaction checks its own connection at its next use.
[[noreturn]] void RaiseSqlError(const class QSqlError& error, const std::string& context = {});

// Whether the engine's error says that the server cannot be reached or
// dropped the connection (restarted, network down).
bool IsNetworkFailure(std::string_view engineText);

inline constexpr std::string_view kConexaoPerdida =
    "A conexão com o servidor da base de dados foi perdida (o servidor foi reiniciado ou a rede caiu). "
    "A operação não foi concluída e nada dela foi gravado; o que foi digitado continua na janela. "
    "Repita a operação: a conexão é aberta outra vez.";
inline constexpr std::string_view kNaoGravado =
    "A conexão com o servidor da base de dados caiu enquanto a gravação era confirmada. A base de dados foi lida "
    "outra vez, numa nova conexão: nada foi gravado; o que foi digitado continua na janela. Repita a operação.";
// A commit without a check, whose answer was lost.
inline constexpr std::string_view kGravacaoIncerta =
    "A conexão com o servidor da base de dados caiu enquanto a gravação era confirmada, e não se sabe se ela foi "
    "gravada. Confira o que está gravado antes de repetir a operação.";
// A commit with a check that found no server to read on: its caller reads
// again before repeating the work.
inline constexpr std::string_view kGravacaoAConferir =
    "A conexão com o servidor da base de dados caiu enquanto a gravação era confirmada, e a base de dados não pôde "
    "ser lida outra vez para saber se ela foi gravada. O que foi digitado continua na janela; ao repetir a "
    "operação, o programa confere antes se ela já está gravada e não grava nada duas vezes.";
inline constexpr std::string_view kServidorInacessivel =
    "O servidor da base de dados não responde. Verifique se ele está ligado e se a rede funciona, e tente de novo.";

// Runs one statement without parameters in a transaction of its own and
// commits it. The engine checks much of its DDL against the stored rows only at
// commit (a NOT NULL column, a unique index, a foreign key): a failure at
// execution or at commit raises EDatabaseError, and the transaction is rolled
// back, so the attachment keeps no transaction open behind the error.
// `dialect` is the SQL dialect the statement is read in (the database's own
// for an update statement; 3 by default).
void ExecuteCommitted(const QSqlDatabase& db, std::string_view sql, int dialect = 3);

// The SQL dialect of an open database (1 or 3), read from the engine; 3 when
// the engine does not say.
int DatabaseDialect(const QSqlDatabase& db);

// Ends the embedded engine of this process (call before its lock folder goes).
void ShutdownEngine();

}  // namespace platform::db
