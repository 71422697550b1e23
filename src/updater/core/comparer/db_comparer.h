#pragma once
// The comparer: extracts the customer's database (target) and the reference
// database (master), pairs their objects by key and fills the executor with
// the statements that turn the target into the master, kind by kind in an
// order that lets each statement find what it needs.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "updater/core/model/bases.h"
#include "updater/core/executor/connection.h"
#include "updater/core/extractor/ib_extract.h"
#include "updater/core/model/msg_manager.h"

namespace updater {

class TFldData;
class TTblData;
class TCtrData;

// Whether a change of data type from `old` to `now` keeps every stored value:
// above 0 safe, 0 the same type, below 0 unsafe.
int CompareFieldTypes(const TFldData& now, const TFldData& old);

class TDBComparer : public TCustomDBComparer {
public:
  TDBComparer();
  ~TDBComparer() override;

  bool ExtractDatabases() override;
  void CompareDatabases() override;
  virtual void AddScriptHeader();

  TDBCCustomConnection* DBCMaster = nullptr;
  TDBCCustomConnection* DBCTarget = nullptr;
  std::function<void()> OnBeforeExtract, OnAfterExtract, OnBeforeExtractTarget, OnAfterExtractTarget,
      OnBeforeExtractMaster, OnAfterExtractMaster, OnBeforeCompare, OnAfterCompare;
  TLogNextLineEvent OnLogMaster, OnLogTarget;
  // Errors of each extraction; unbound, they go to OnErrorMessage.
  TErrorMessageEvent OnErrorMaster, OnErrorTarget;
  TMsgManager MsgManager;
  // Set by the run once its backup succeeded: only then does the script drop
  // tables and columns that the reference lacks.
  bool AllowDrops = false;
  // The statements of the script that start a created sequence past the keys
  // of the table its trigger numbers; the run gives them again after it has
  // written the version rows, whose keys it takes itself.
  std::vector<std::string> GeneratorStarts;

  TObjs& Master() { return master_.Metadata(); }
  TObjs& Target() { return target_.Metadata(); }

  // One row of the comparison's step table: its row in the table of steps
  // (a row may hold several operations) and the name of the operation.
  struct TStepRow {
    int row;
    const char* name;
  };
  // The steps CompareDatabases runs, in its order.
  static std::vector<TStepRow> StepTable();

private:
  void Link();
  // Empties (procedures, triggers) or drops (views) the customer's objects
  // that use `o`, so that `o` can be dropped or changed; views come back in
  // the view steps and routines get the reference's bodies in theirs.
  void Release(TDbObj* o);
  void ReleaseColumn(TDbObj* f);
  void DropView(TDbObj* v);
  void EmptyRoutine(TDbObj* r);
  void Gone(TDbObj* o);
  bool IsGone(const std::string& name) const { return goneNames_.count(name) > 0; }
  // Drops a customer constraint; a primary or unique key takes the foreign
  // keys that reference it along. The reference's come back with the constraints.
  void DropConstraint(TCtrData* x);
  void DropConstraintsOn(const std::string& table, const std::string& column);
  // Drops the customer's computed fields over a column (to be made again from
  // the reference once the columns are altered).
  void DropComputedUsers(const std::string& table, const std::string& column);
  void DropComputed(TTblData& tb, TFldData& c);
  void AlterField(const std::string& table, TFldData& F, TFldData& C);
  void AlterFieldType(const std::string& table, TFldData& F, TFldData& C);
  void AlterDomain(TDbObj& master, TDbObj& target);
  // A change the script leaves out: a comment in the script, a warning line and a log line.
  void Note(const std::string& text, const std::string& warning);
  void Describe(TDbObj* master, const TDbObj* target, bool& written);
  // The descriptions of a procedure's parameters and output columns.
  void AddParamDescriptions(TDbObj& master, const TDbObj* target, bool& written);
  void Stmt(const std::string& text, TDbObject kind, const std::string& name, TDbOperation op,
            TStatType typ = TStatType::stStatement);
  // Writes the step's comment before its first statement only.
  void Comment(bool& written, const std::string& text);

  std::set<const TDbObj*> gone_;       // customer objects the script dropped or emptied
  std::set<std::string> goneNames_;    // names of the customer objects the script dropped
  std::set<const TDbObj*> current_;    // customer routines already given the reference's body
  // What every step reads: the executor, both structures, the kinds compared
  // and the quoting of names in the customer's dialect.
  struct TStep {
    TCustomSQLExec* ex;
    TObjs& m;
    TObjs& t;
    const TCmpObjSetType& co;
    std::function<std::string(const std::string&)> q;
    std::string crlf;
  };
  TStep Step();
  // When a step runs: always, when its kind is compared, when any key kind
  // (primary, foreign, unique, check) or any grant kind (coGrant, coRoleGrant,
  // coUserGrant) is, for the character set when DbCharsetCompare is on.
  enum class TWhen { Always, Kind, AnyKey, AnyGrant, Charset, KindAndKey };
  struct TStepDef;
  static const TStepDef kSteps[];
  // Where the Parts ask for a reconnect (the executor's AddReConnect).
  enum class TReconnect { AfterCharset, BeforeKeyDrop, BeforeTableDrops, BeforeIndexDrop, BeforeForeignKeys };
  void AddReConnect(TReconnect where);
  // The steps of the comparison, in the order CompareDatabases runs them (StepTable).
  void CompareTablesAndFields();
  void ScriptHeader() { AddScriptHeader(); }
  void DatabaseCharset();
  void DropConstraints();
  void CreateDomains();
  void CreateFunctions();
  void EmptyTriggersBeforeDrop();
  void PrepareProcedures();
  void DropTriggers();
  void DropIndices();
  void DropViews();
  void AlterFunctions() { AlterFunctions(false); }
  void DropFunctions() { AlterFunctions(true); }
  void AlterFunctions(bool vanished);  // changed ones dropped and declared again; vanished ones dropped
  void DropExceptions();
  void AlterDomains();
  void CreateTables();
  // Row 17 of the step table, by its operations' names: the reference's
  // new stored columns, then AlterTables, which runs AlterTableFields, the
  // computed columns (CreateComputedFields) and CheckFieldPositions.
  void CreateTableFields();
  void AlterTables();
  void AlterTableFields();
  void CreateComputedFields();
  void CheckFieldPositions();
  void DropTables();
  void CreateProcedures();
  void DropDomains();
  void CreateViewsTrapped();
  void CreateViews();
  void AlterViews();
  void CreateRules();
  void CreateIndices();
  void AlterIndices();
  void CreateGenerators();
  // A created sequence that a reference trigger numbers a table's key from
  // starts past the largest key the customer's table holds.
  void StartGeneratorPastKeys(const TDbObj& g);
  void CreateExceptions() { CreateExceptions(false); }
  void AlterExceptions() { CreateExceptions(true); }
  void CreateExceptions(bool alter);
  void CreateConstraints();
  void CreateDefaultConstraints() {}  // Firebird has no default constraints
  void AlterProcedures();
  void CreateTriggers() { Triggers(false); }
  void AlterTriggers() { Triggers(true); }
  void Triggers(bool alter);
  void DropGenerators();
  void UpdateFieldPositions();
  void Publications() {}  // the Firebird extraction fills none
  void CreateRoles();
  void Descriptions();
  void Events() {}  // the Firebird extraction fills none
  void Grants();
  void DropRoles();
  // Marks a customer object the script drops and makes again from the
  // reference: its description, its parameters' and its grants (held and
  // given) are written again after it.
  void Remade(TDbObj* o);

  std::set<std::string> droppedTables_;  // customer tables the reference lacks
  std::vector<class TPrcData*> prcs_;    // reference procedures to be altered
  bool prcsDone_ = false;
  std::set<const TDbObj*> createdViews_;
  std::set<const TDbObj*> droppedCtrs_, droppedComputed_;
  std::vector<std::pair<std::string, std::string>> recreate_;  // (table, field) of the reference
  bool fieldsChanged_ = false;
  // Per reference table, the columns the script adds, in the order it adds them.
  std::map<std::string, std::vector<std::string>> added_;
  std::set<std::string> positions_;  // reference tables whose columns the script moves
  std::set<std::pair<std::string, std::string>> goneColumns_;  // (table, column) dropped and made again
  static const std::string crlf_;

  TDBStructure master_, target_;
  TIBDBExtract extMaster_, extTarget_;
};

}  // namespace updater
