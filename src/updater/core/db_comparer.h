#pragma once
// The comparer: extracts the customer's database (target) and the reference
// database (master), pairs their objects by key and fills the executor with
// the statements that turn the target into the master, kind by kind in an
// order that lets each statement find what it needs.
#include <functional>
#include <string>
#include <vector>

#include "updater/core/bases.h"
#include "updater/core/connection.h"
#include "updater/core/ib_extract.h"
#include "updater/core/msg_manager.h"

namespace updater {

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
  TMsgManager MsgManager;
  // Set by the run once its backup succeeded: only then does the script drop
  // tables and columns that the reference lacks.
  bool AllowDrops = false;

  TObjs& Master() { return master_.TypedObjs(); }
  TObjs& Target() { return target_.TypedObjs(); }

private:
  void Link();
  void Stmt(const std::string& text, TDbObject kind, const std::string& name, TDbOperation op,
            TStatType typ = TStatType::stStatement);
  // Writes the step's comment before its first statement only.
  void Comment(bool& written, const std::string& text);

  TOwnedObjsStructure master_, target_;
  TIBDBExtract extMaster_, extTarget_;
};

}  // namespace updater
