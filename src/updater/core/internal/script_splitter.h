#pragma once
// A small reader of plain SQL scripts: splits at the current terminator (SET
// TERM changes it), skips comments outside statements, and tells each
// statement's type. It serves LoadScript until the full script parser, which
// also learns each statement's object and dependencies, takes its place.
#include <string>
#include <vector>

#include "updater/core/dbc_types.h"

namespace updater::internal {

struct TSplitStatement {
  std::string Text;
  TStatType Typ = TStatType::stStatement;
  TDbOperation Operation = TDbOperation::odbUnknown;
  TDbObject ObjType = TDbObject::dboUnknown;
  std::string ObjName;
  int Line = 0;  // 0-based line where the statement starts
};

struct TSplitResult {
  std::vector<TSplitStatement> Statements;
  int SQLDialect = 1;        // as SET SQL DIALECT left it
  std::string DBCharSet;     // as SET NAMES left it
  std::string ConnectText;   // the last CONNECT statement
};

TSplitResult SplitScript(const std::vector<std::string>& lines);

}  // namespace updater::internal
