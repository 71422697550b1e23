#pragma once
// One trigger (table, view or database trigger): its CREATE, ALTER and DROP
// texts, the neutral "empty body" used while the objects it uses change, and
// the four trigger steps of a comparison.
#include <memory>
#include <string>
#include <vector>

#include "updater/core/model/db_object.h"

namespace updater {

class TCustomDBComparer;
class TCustomObjs;
class TCustomSQLExec;

enum class TBefAftType { baBefore, baAfter };
enum class TInsUpdDel { iudInsert, iudUpdate, iudDelete };
using TInsUpdDelSet = TEnumSet<TInsUpdDel>;

class TTrgData : public TDbObj {
public:
  explicit TTrgData(TCustomObjs* aObjs);
  ~TTrgData() override;
  std::string ClassName() const override { return "TTrgData"; }

  std::string Def() const override;
  void DoBeforeDrop() override;
  std::string DropDef() const override;
  std::string AlterDef() const override;
  std::string SourceDef() const override;
  std::string EmptyBody() const override;
  std::string EmptyDef() const override;
  void AssignEmptyBody(bool aAddStatement = true) override;
  void SetRestoreBody(bool v) override;
  std::string GetOwnName() const override { return fOwnName; }
  TDbObj* OwnObj() const override { return fOwnObj; }

  void SetOwnName(const std::string& v);
  bool RestoreBody() const { return fRestoreBody; }
  void Assign(const TTrgData& o);
  // The event clause: "BEFORE INSERT OR UPDATE", or "ON CONNECT" + CRLF for a database trigger.
  std::string EventClause() const;
  std::string Header() const;

  std::string SourceBody;
  std::string CreateBody;
  bool Active = true;
  TBefAftType BefAft = TBefAftType::baBefore;
  TInsUpdDelSet InsUpdDel;
  int Position = 0;
  int Typ = 0;
  std::vector<std::unique_ptr<TDbObj>> Flds;
  std::string RefNew, RefOld, RefRem, RefNewTbl, RefOldTbl, RefParent, WhenExpr;
  bool ForEachRow = false, ForEachStatement = false;
  std::string Mode;
  bool WithAppend = false, NotForReplication = false;
  std::string EventType;

private:
  std::string HeaderWith(const std::string& body) const;
  std::string fOwnName;
  TDbObj* fOwnObj = nullptr;
  bool fRestoreBody = false;
};

// The trigger steps of a comparison, in the comparer's order.
// 1: on the target list, empty the bodies of view triggers that will be dropped.
void EmptyViewTriggersBeforeDrop(TCustomObjs* master, TCustomObjs* target, TCustomSQLExec* exec,
                                 TCmpObjSetType cmp);
// 2: on the target list, drop the triggers the master lacks.
void DropTriggers(TCustomObjs* master, TCustomObjs* target, TCustomSQLExec* exec, TCmpObjSetType cmp);
// 3: on the master list, create the triggers the target lacks.
void CreateTriggers(TCustomObjs* master, TCustomObjs* target, TCustomSQLExec* exec, TCmpObjSetType cmp);
// 4: on the master list, alter the triggers that differ.
void AlterTriggers(TCustomDBComparer* comparer);

}  // namespace updater
