/*
 * Turns the system tables of two databases into lists of text rows and compares the lists.
 * ExtractDatabases must run first: it reads the target, then the master, through Read.
 * CompareDatabases then either finishes with an emptied executor or throws with the first
 * difference.
 */
#include "updater/core/internal/structure_check_comparer.h"

#include <stdexcept>

#include "updater/core/statements.h"

namespace updater::internal {

namespace {

// Pairs of a kind and its query. Rows are later compared by position, so each query sorts its
// result. System objects are left out, and a field source starting with RDB$ is blanked because
// the server generates those names and they can differ between equal databases.
const char* const kQueries[][2] = {
    {"Fields",
     "select trim(f.rdb$relation_name), trim(f.rdb$field_name), f.rdb$field_position, s.rdb$field_type, "
     "s.rdb$field_length, s.rdb$field_scale, coalesce(f.rdb$null_flag, 0), "
     "case when f.rdb$field_source starting with 'RDB$' then '' else trim(f.rdb$field_source) end "
     "from rdb$relation_fields f join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name "
     "join rdb$fields s on s.rdb$field_name = f.rdb$field_source "
     "where coalesce(r.rdb$system_flag, 0) = 0 order by 1, 2"},
    {"Views",
     "select trim(rdb$relation_name), rdb$view_source from rdb$relations "
     "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is not null order by 1"},
    {"Generators",
     "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1"},
    {"Triggers",
     "select trim(rdb$trigger_name), trim(rdb$relation_name), rdb$trigger_type, rdb$trigger_sequence, "
     "coalesce(rdb$trigger_inactive, 0), rdb$trigger_source from rdb$triggers "
     "where coalesce(rdb$system_flag, 0) = 0 order by 1"},
    {"Procedures",
     "select trim(rdb$procedure_name), rdb$procedure_source from rdb$procedures "
     "where coalesce(rdb$system_flag, 0) = 0 order by 1"},
    {"Indices",
     "select trim(i.rdb$index_name), trim(i.rdb$relation_name), coalesce(i.rdb$unique_flag, 0), "
     "trim(s.rdb$field_name), s.rdb$field_position from rdb$indices i "
     "join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
     "where coalesce(i.rdb$system_flag, 0) = 0 order by 1, 5"},
};

}  // namespace

// Fills `out` with one row per record of each query. The first failure ends the reading with false
// and leaves the rows read so far in `out`. A connection opened here is left open.
bool TStructureCheckComparer::Read(TDBCCustomConnection* c, std::vector<std::string>& out,
                                   const TLogNextLineEvent& log) {
  out.clear();
  if (!c) return false;
  if (!c->Connected()) c->SetConnected(true);
  if (!c->Connected()) {
    DoErrorMessage("Cannot connect to " + c->DatabaseName());
    return false;
  }
  std::unique_ptr<TDBCQuery> q = c->CreateQuery();
  for (const auto& [kind, sql] : kQueries) {
    if (log) log(this, std::string("Reading ") + kind + "...");
    try {
      q->SetParamCheck(false);
      q->SetSQL({sql});
      q->Open();
      int n = 0;
      for (; !q->Eof(); q->Next(), ++n) {
        // The kind comes first, as in "Indices|IX_A|T|0|ID|0", so rows of different kinds cannot
        // be equal.
        std::string row = kind;
        for (int col = 0; col < q->FieldCount(); ++col)
          row += "|" + q->Field(col).toString().trimmed().toStdString();
        out.push_back(row);
      }
      q->Close();
      if (log) log(this, std::string(kind) + ": " + std::to_string(n));
    } catch (const std::exception& e) {
      DoErrorMessage(e.what());
      return false;
    }
  }
  return true;
}

// The "after" events fire even when a read fails. If the target fails, the master is not read and
// its list keeps its earlier content.
bool TStructureCheckComparer::ExtractDatabases() {
  if (OnBeforeExtractTarget) OnBeforeExtractTarget();
  const bool t = Read(DBCTarget, target_, OnLogTarget);
  if (OnAfterExtractTarget) OnAfterExtractTarget();
  if (!t) return false;
  if (OnBeforeExtractMaster) OnBeforeExtractMaster();
  const bool m = Read(DBCMaster, master_, OnLogMaster);
  if (OnAfterExtractMaster) OnAfterExtractMaster();
  return m;
}

void TStructureCheckComparer::CompareDatabases() {
  if (OnBeforeCompare) OnBeforeCompare();
  // Statements from an earlier run must not remain, since equal structures mean an empty script.
  if (TCustomSQLExec* e = SQLExec()) e->Clear();
  if (master_ != target_) {
    std::string first;
    for (size_t i = 0; i < std::max(master_.size(), target_.size()); ++i) {
      // The shorter list is padded: with three master rows and two equal target rows, the third
      // row is reported against "(none)".
      const std::string a = i < master_.size() ? master_[i] : "(none)";
      const std::string b = i < target_.size() ? target_[i] : "(none)";
      if (a != b) {
        first = "master " + a + " / target " + b;
        break;
      }
    }
    // Leaves before OnAfterCompare, which therefore fires only for equal structures.
    throw std::runtime_error("The structures differ and cannot be compared yet: " + first);
  }
  if (OnAfterCompare) OnAfterCompare();
}

}  // namespace updater::internal
