#pragma once
// A stand-in comparer while the metadata extractor and the full comparer are
// being written: it reads the user objects of both databases (tables and their
// columns, generators, triggers, procedures, views, indices) and succeeds with
// an empty update script when the two structures are the same. When they
// differ it refuses with an error, so a run never reports an update it did not make.
#include <functional>
#include <string>
#include <vector>

#include "updater/core/bases.h"
#include "updater/core/connection.h"

namespace updater::internal {

class TStructureCheckComparer : public TCustomDBComparer {
public:
  bool ExtractDatabases() override;
  // Raises std::runtime_error when the structures differ.
  void CompareDatabases() override;

  TDBCCustomConnection* DBCMaster = nullptr;
  TDBCCustomConnection* DBCTarget = nullptr;
  std::function<void()> OnBeforeExtractTarget, OnAfterExtractTarget, OnBeforeExtractMaster, OnAfterExtractMaster,
      OnBeforeCompare, OnAfterCompare;
  TLogNextLineEvent OnLogMaster, OnLogTarget;

  const std::vector<std::string>& MasterLines() const { return master_; }
  const std::vector<std::string>& TargetLines() const { return target_; }

private:
  bool Read(TDBCCustomConnection* c, std::vector<std::string>& out, const TLogNextLineEvent& log);
  std::vector<std::string> master_, target_;
};

}  // namespace updater::internal
