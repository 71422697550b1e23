#pragma once
// The one quoting rule for names written into DDL: in dialect 3 a name is put
// between double quotes when it holds anything but A-Z, 0-9, "$" and "_" after
// a leading capital, or is a reserved word of the target server version.
#include <array>
#include <string>
#include <string_view>

#include "updater/core/model/dbc_types.h"

namespace updater {

// The script parser's keyword table, in its order (synonyms included).
const std::array<std::string_view, 192>& KeywordTable();
// Whether a word of any case is a keyword of that server version.
bool IsKeywordOf(std::string_view word, TIBSQLServerVersionType version);

bool IdentNeedsQuoting(std::string_view name, TIBSQLServerVersionType version);
// A double quote inside a quoted name is doubled, so no name can end the quotes early.
std::string QuoteIdent(std::string_view name, TDatabaseType kind, TIBSQLServerVersionType version,
                       TIBSQLDialectType dialect);

}  // namespace updater
