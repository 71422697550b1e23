#pragma once
// Reading SQL text: scripts split into statements, named parameters found.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

// The statements of a script, without their terminators, in order. ";" ends a
// statement unless SET TERM has chosen another terminator; quotes and comments
// are respected; SET TERM lines themselves are not returned.
std::vector<std::string> SplitScript(std::string_view script);

// The statement without the comments and blanks before its first word.
std::string WithoutLeadingComments(std::string_view stmt);

// A statement with its ":NAME" parameters replaced by "?" and the names (upper
// case, in order of appearance, repeats kept). Quotes and comments are left alone.
struct TParsedSql {
  std::string sql;
  std::vector<std::string> names;
};
TParsedSql ParseParams(std::string_view sql);
// The statement with each ":NAME" parameter replaced by `with(NAME)` (the
// name in upper case); quotes and comments are left alone.
std::string ReplaceParams(std::string_view sql, const std::function<std::string(const std::string&)>& with);

// True for a plain SQL identifier (letters, digits, "_" and "$", not starting
// with a digit): table, column and generator names that code passes in.
bool IsIdentifier(std::string_view name);
// Raises EDatabaseError unless IsIdentifier.
void CheckIdentifier(std::string_view name);

}  // namespace platform::db
