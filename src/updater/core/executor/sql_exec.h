/*
 * Splits the work into two layers. TSQLExec holds the general path from the statement list to
 * script text or to the connection, with each kind of statement in a virtual handler. TIBSQLExec
 * replaces the steps particular to InterBase and Firebird: loading and parsing, SET NAMES,
 * descriptions and single statements. Both work on the same protected connection, query and
 * options, so an override has to leave these in the state the base methods expect.
 */
#pragma once
// The script executor: turns the statement list into script text and runs it
// on a database statement by statement, counting and reporting errors.
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "updater/core/executor/connection.h"
#include "updater/core/model/dbc_options.h"
#include "updater/core/executor/statements.h"

namespace updater {

using TGetParamValueEvent = std::function<void(void* Sender, TParam& Param)>;

class TSQLExec : public TCustomSQLExec {
public:
  TSQLExec();
  ~TSQLExec() override;
  virtual std::string ClassName() const { return "TSQLExec"; }

  virtual std::string QuoteIdent(const std::string& text) const;
  virtual void SetDBCConnection(TDBCCustomConnection* c);
  virtual bool UpdateDescription(TStatement* st);
  virtual bool SetParamValues();
  virtual bool ExecConnect(TStatement* st);
  virtual bool ExecReConnect(TStatement* st);
  virtual bool ExecCreateDatabase(TStatement* st);
  virtual bool ExecDescription(TStatement* st);
  virtual bool ExecSetBlobFile(TStatement* st);
  virtual bool ExecDML(TStatement* st);
  virtual bool ExecSQLStatement(TStatement* st);
  virtual void DoGetParamValue(TParam& p);
  virtual bool ExecStatement(TStatement* st);

  void DoErrorMessage(const std::string& text) override;
  void ExecuteStatement(TStatement* st) override;
  TStatement* AddComment(const std::string& Comment) override;
  void AddReConnect() override;
  void Clear() override;
  void Add_Commit() override;
  void GetScript(std::vector<std::string>& sList, bool LineReNumber) override;
  bool ExecuteScript() override;

  TDBCCustomConnection* DBCConnection() const { return fConnection; }
  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  TIBSQLExecOptions& IBServerOptions() { return fIBServerOptions; }
  void SetIBServerOptions(const TIBServerOptions& o) { fIBServerOptions.Assign(o); }
  const std::string& BlobFileName() const { return fBlobFileName; }

  // Supplies values for parameters that are not references into the blob file.
  TGetParamValueEvent OnGetParamValue;

protected:
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;
  void HandOptions();
  void CloseBlobFile();
  bool ExecText(TStatement* st, const std::string& text);

  TConnectionOptions fConnectionOptions;
  TIBSQLExecOptions fIBServerOptions;
  // Not owned; Notification sets it to null when the connection is removed.
  TDBCCustomConnection* fConnection = nullptr;
  // Created by the connection and shared by the handlers, so it must not outlive it.
  std::unique_ptr<TDBCQuery> fQuery;
  // The statement that DoErrorMessage marks with the error text. It points to an object owned
  // elsewhere, so the statement must not be deleted while it is current.
  TStatement* fCurrent = nullptr;
  std::string fBlobFileName;
  std::unique_ptr<std::ifstream> fBlobFile;
  // Holds the bytes of one blob parameter at a time and is resized for each.
  std::vector<char> fBuffer;
};

class TIBSQLExec : public TSQLExec {
public:
  TIBSQLExec();
  std::string ClassName() const override { return "TIBSQLExec"; }

  void ConnectToDatabase() override;
  void DisconnectFromDatabase() override;
  void ExecuteStatement(TStatement* st) override;
  void LoadScript(const std::vector<std::string>& aScript) override;
  void ParseConnect(const std::string& Str) override;
  bool UpdateDescription(TStatement* st) override;
  bool ExecStatement(TStatement* st) override;

  // The COMMENT ON statement that stores a description statement's text.
  std::string CommentStatement(const TStatement* st) const;
};

}  // namespace updater
