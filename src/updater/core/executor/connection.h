#pragma once
// The two abstractions through which the extractor and the script executor
// reach a database, a connection and a query, and their one binding over the
// updater's Firebird client connection (which the window owns and configures).
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/util/component_links.h"
#include "updater/core/model/dbc_options.h"

namespace updater {

namespace internal {
class TSQLConnection;
}

class TDBCQuery;

using TNotifyEvent = std::function<void(void* Sender)>;

class TDBCCustomConnection : public platform::util::TComponent {
public:
  TDBCCustomConnection() = default;
  ~TDBCCustomConnection() override = default;

  virtual void SetDatabaseType(TDatabaseType v) { fDatabaseType = v; }
  virtual void SetConnectionType(TconnectionType v) { fConnectionType = v; }
  virtual TDatabaseSetType GetSupportedDatabases() const { return {}; }
  virtual TConnectionSetType GetSupportedConnections() const { return {}; }
  virtual bool GetConnected() const { return false; }
  virtual void SetConnected(bool) {}
  virtual void DoBeforeConnect() {
    if (OnBeforeConnect) OnBeforeConnect(this);
  }
  virtual void DoBeforeDisconnect() {
    if (OnBeforeDisconnect) OnBeforeDisconnect(this);
  }
  virtual void DoAfterConnect() {
    if (OnAfterConnect) OnAfterConnect(this);
  }
  virtual void DoAfterDisconnect() {
    if (OnAfterDisconnect) OnAfterDisconnect(this);
  }
  virtual std::unique_ptr<TDBCQuery> CreateQuery();
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() const { return false; }
  virtual bool CreateDatabase();
  virtual void ReConnect(const std::string& /*aCharSet*/) {}
  virtual void DoErrorMessage(const std::string& aText);
  virtual std::string TestConnectInfo() const;
  // Whether the run has been stopped from outside; its readers leave then.
  virtual bool StopRequested() const { return false; }
  // The address of the database served, for log lines.
  virtual std::string DatabaseName() const { return fConnectionOptions.DatabaseName; }
  virtual std::string ClassName() const { return "TDBCCustomConnection"; }

  void DoLogNextLine(const std::string& aTxt) {
    if (OnLogNextLine) OnLogNextLine(this, aTxt);
  }
  bool Connected() const { return GetConnected(); }
  void SetConnectedValue(bool v) { SetConnected(v); }
  TDatabaseType DatabaseType() const { return fDatabaseType; }
  TconnectionType ConnectionType() const { return fConnectionType; }
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  void SetConnectionOptions(const TConnectionOptions& o) { fConnectionOptions.Assign(o); }
  TIBEngineOptions& IBServerOptions() { return fIBServerOptions; }
  void SetIBServerOptions(const TIBServerOptions& o) { fIBServerOptions.Assign(o); }
  void Assign(const TDBCCustomConnection& o);

  std::string Name;
  TNotifyEvent OnBeforeConnect, OnAfterConnect, OnBeforeDisconnect, OnAfterDisconnect;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;

protected:
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  TconnectionType fConnectionType = TconnectionType::cnAbstract;
  TConnectionOptions fConnectionOptions;
  TIBEngineOptions fIBServerOptions;
};

struct TParam {
  std::string Name;
  QVariant Value;  // null until set
  void Clear() { Value = QVariant(); }
  void AsBlob(const QByteArray& b) { Value = b; }
};

// The abstract dataset: no SQL, at its end, parameters recognised, nothing to read.
class TDBCQuery {
public:
  explicit TDBCQuery(TDBCCustomConnection* c) : Connection(c) {}
  virtual ~TDBCQuery() = default;

  virtual std::vector<std::string>& SQL() { return sql_; }
  virtual void SetSQL(const std::vector<std::string>& lines) { sql_ = lines; }
  virtual void ClearSQL() { SetSQL({}); }
  virtual bool Eof() const { return true; }
  virtual bool ParamCheck() const { return paramCheck_; }
  virtual void SetParamCheck(bool v) { paramCheck_ = v; }
  virtual std::vector<TParam>& Params() { return params_; }
  virtual TParam* ParamByName(const std::string& name);
  virtual QVariant FieldByName(const std::string&) const { return {}; }
  virtual int FieldCount() const { return 0; }
  virtual QVariant Field(int) const { return {}; }
  virtual bool Active() const { return active_; }
  virtual void Open() { active_ = true; }
  virtual void Close() { active_ = false; }
  virtual void First() {}
  virtual void Last() {}
  virtual void Next() {}
  virtual void ExecSQL() {}
  virtual void Prepare() {}

  TDBCCustomConnection* Connection;

protected:
  std::vector<std::string> sql_;
  bool paramCheck_ = true;
  std::vector<TParam> params_;
  bool active_ = false;
};

// Errors of a query's Open or ExecSQL reach the caller as this exception.
class EDBCQueryError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The run was stopped from outside (a signal): not an error of the database,
// so the readers let it pass on to the run instead of reporting it.
class EInterrompido : public std::runtime_error {
public:
  EInterrompido() : std::runtime_error("Operação interrompida.") {}
};

class TDBCConnectionDBX : public TDBCCustomConnection {
public:
  TDBCConnectionDBX();
  std::string ClassName() const override { return "TDBCConnectionDBX"; }

  // The wrapped connection; not owned.
  internal::TSQLConnection* Database() const { return database_; }
  void SetDatabase(internal::TSQLConnection* c) { database_ = c; }

  bool GetConnected() const override;
  void SetConnected(bool v) override;
  std::unique_ptr<TDBCQuery> CreateQuery() override;
  void ReConnect(const std::string& aCharSet) override;
  bool CreateDatabase() override;
  std::string DatabaseName() const override;
  bool StopRequested() const override;

private:
  internal::TSQLConnection* database_ = nullptr;
};

class TDBCDBXQuery : public TDBCQuery {
public:
  TDBCDBXQuery(TDBCConnectionDBX* c);
  // Any change of the lines replaces the whole statement text.
  void SetSQL(const std::vector<std::string>& lines) override;
  std::vector<std::string>& SQL() override { return sql_; }
  const std::string& StatementText() const { return text_; }
  bool Eof() const override { return eof_; }
  QVariant FieldByName(const std::string& name) const override;
  int FieldCount() const override;
  QVariant Field(int i) const override;
  void Open() override;
  void Close() override;
  void First() override;
  void Next() override;
  void ExecSQL() override;

private:
  void Run(bool select);
  internal::TSQLConnection* db_;
  std::string text_;
  std::unique_ptr<QSqlQuery> query_;
  bool eof_ = true;
};

// The ":NAME" parameters of a statement text, outside quotes and comments, in order.
std::vector<std::string> ParamNames(const std::string& text);

}  // namespace updater
