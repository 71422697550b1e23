/*
 * Concrete script executors build on this base: one vector owns the statements, and callers
 * address them by index. Parsing, connecting and running a single statement are virtual calls with
 * empty bodies here, so a subclass has to supply them. Callers watch and steer the work through
 * the public std::function members. A statement keeps a plain pointer back to its executor and
 * must not use it after the executor is gone.
 */
#pragma once
// The update script as a list of statements, and the executor base that builds
// it, raises the executor's events, counts errors and keeps a message list.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/util/component_links.h"
#include "updater/core/model/dbc_types.h"
#include "updater/core/model/msg_manager.h"

namespace updater {

// The two classes refer to each other: a statement stores a pointer to its executor, while the
// executor holds a vector of statements. The forward declaration breaks that circle.
class TCustomSQLExec;
class TDbObj;

// Splits a text at line breaks (CR LF, LF or CR); a trailing break gives a final empty line.
std::vector<std::string> SplitLines(std::string_view text);
std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep = CRLF);

class TStatement {
public:
  explicit TStatement(TCustomSQLExec* aSQLExec) : fSQLExec(aSQLExec) {}
  virtual ~TStatement() = default;

  TCustomSQLExec* SQLExec() const { return fSQLExec; }
  std::string Caption() const;
  // Joined anew from Text on each call with CRLF between the lines, so a change to Text shows in
  // the next call.
  std::string FullText() const { return JoinLines(Text); }

  std::vector<std::string> Text;
  TStatType Typ = TStatType::stStatement;
  int Line = 0;
  int Len = 0;
  bool Disabled = false;
  TDbObject ObjType = TDbObject::dboUnknown;
  TDbOperation Operation = TDbOperation::odbUnknown;
  std::string ObjName;
  std::string OwnName;
  std::string Shema;
  std::string Description;
  bool Select = false;
  std::string ErrMsg;
  std::string Term;

private:
  // Not owned; it is set once in the constructor and has no setter.
  TCustomSQLExec* fSQLExec;
};

using TStatementExecuteEvent = std::function<void(void* Sender, int index)>;
using TStatementCreateEvent = std::function<void(void* Sender, std::unique_ptr<TStatement>& Statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& Accept)>;
using TLoadScriptEvent = std::function<void(void* Sender, const std::string& FileName,
                                            std::vector<std::string>& aScript, bool& Loaded)>;

class TCustomSQLExec : public platform::util::TComponent {
public:
  TCustomSQLExec();
  ~TCustomSQLExec() override;

  // Statement access.
  int StatementsCount() const { return static_cast<int>(StatSeq.size()); }
  // Lends the pointer; the vector stays the owner. An index outside the list makes at() throw
  // std::out_of_range.
  TStatement* Statements(int i) const { return StatSeq.at(i).get(); }
  // Replaces an existing slot and destroys the statement that was there, so pointers fetched
  // earlier for this index become invalid. It cannot append: an index equal to the count throws. A
  // null st is stored as it is, and Statements(i) then returns null.
  void SetStatement(int i, std::unique_ptr<TStatement> st) { StatSeq.at(i) = std::move(st); }
  int IndexOf(const TStatement* st) const;
  void SelectAll(bool aSelect);

  void DoMsgErr(const std::string& aText, const TDbObj* aObj);
  void DoMsgWrn(const std::string& aText, const TDbObj* aObj);

  virtual void DoLogNextLine(const std::string& text);
  virtual void DoProgressUpdate(int Value, int MaxValue);
  virtual void DoErrorMessage(const std::string& text);
  virtual bool GetShowFullLog() const { return ShowFullLog; }
  virtual void DoStatementAdd(TStatement* st, bool& Accept);
  virtual void DoBeforeStatementExecute(int index);
  virtual void DoAfterStatementExecute(int index);
  virtual std::unique_ptr<TStatement> CreateStatement();
  virtual void SetCurrentSchema(const std::string& Value) { fCurrentSchema = Value; }
  // From here on, hooks with an empty body do nothing until a subclass overrides them, so calling
  // them on the base is allowed but has no effect.
  virtual void ConnectToDatabase() {}
  virtual void DisconnectFromDatabase() {}
  virtual void ExecuteIxStatement(int /*index*/) {}
  virtual void ExecuteStatement(TStatement* /*st*/) {}
  virtual void LoadFromFile(const std::string& aFileName);
  virtual void LoadFromStream(std::istream* aStream);
  virtual void LoadScript(const std::vector<std::string>& /*aScript*/) {}
  // Default arguments of a virtual method come from the static type of the call. An override that
  // declares other defaults would not have them used through a TCustomSQLExec pointer.
  virtual TStatement* Add(const std::string& aText, TStatType aTyp, const std::string& aObjName = {},
                          TDbObject aObjType = TDbObject::dboUnknown,
                          TDbOperation aOperation = TDbOperation::odbUnknown,
                          const std::string& aOwnName = {}, const std::string& aTerm = {});
  // The base adds nothing and returns null, so a caller must be ready for a null result.
  virtual TStatement* AddComment(const std::string& /*Comment*/) { return nullptr; }
  virtual void AddReConnect() {}
  virtual void ParseConnect(const std::string& /*Str*/) {}
  virtual void Clear();
  virtual void Delete(int index);
  virtual void Add_Commit() {}
  virtual void AddDescription(TDbObj* dbObj);
  virtual void GetScript(std::vector<std::string>& /*sList*/, bool /*LineReNumber*/) {}
  virtual bool ExecuteScript();

  const std::string& CurrentSchema() const { return fCurrentSchema; }
  const std::string& ScriptFileName() const { return fScriptFileName; }
  void SetScriptFileName(const std::string& f) { fScriptFileName = f; }
  bool IsUpdateScript() const { return fIsUpdate; }
  int Errors() const { return fErrors; }
  TMsgManager& MsgManager() { return fMsgMngr; }
  const TMsgManager& MsgManager() const { return fMsgMngr; }

  int Line = 0;
  bool BreakOnError = false;
  // Asked before each statement; true ends the script there, as failed.
  std::function<bool()> StopRequested;
  bool AutoDDL = true;
  TDatabaseType DatabaseType = TDatabaseType::dbAbstract;
  bool ShowFullLog = false;
  TdbcEncode Encode = TdbcEncode::encDefault;
  std::string Name;  // the component's name, shown in some messages

  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  TStatementExecuteEvent OnBeforeStatementExecute, OnAfterStatementExecute;
  // The handler gets the owning pointer by reference, so it can put a different statement object
  // in place of the one offered.
  TStatementCreateEvent OnStatementCreate;
  TStatementAddEvent OnStatementAdd;
  TLoadScriptEvent OnLoadScript;

protected:
  // Sole owner of the statements; list order is what the int indexes in this class refer to.
  std::vector<std::unique_ptr<TStatement>> StatSeq;
  std::string fCurrentSchema;
  std::string fScriptFileName;
  bool fIsUpdate = false;
  int fErrors = 0;
  TMsgManager fMsgMngr;
};

}  // namespace updater
