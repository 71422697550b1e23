/*
 * Decides when a name must stand between double quotes in a script and adds them. A shared word
 * table is adjusted for the server version by taking words out and adding others, and IsKeyword
 * combines the sets. IdentNeedsQuoting checks the characters first and then asks IsKeyword, while
 * QuoteIdent applies the answer for dialect 3 alone. The internal lookups compare exactly and
 * expect capitals, so a word of unknown case has to go through IsKeywordOf.
 */
#include "updater/core/model/ident_quote.h"

#include <algorithm>
#include <array>
#include <set>

namespace updater {
namespace {

using V = TIBSQLServerVersionType;

// The keyword table shared with the script parser, in its order.
constexpr std::array<std::string_view, 192> kTableWords = {
    "AT", "NATIONAL", "NCHAR", "PAGE_SIZE", "CHECK_POINT_LENGTH", "COLUMN", "CONDITIONAL", "CACHE",
    "CURSOR", "VARYING", "RELEASE", "FILTER", "AUTO", "DATABASE", "USER", "PASSWORD", "CREATE",
    "ALTER", "PRIMARY", "FOREIGN", "KEY", "TABLE", "NOT", "NULL", "DEFAULT", "INTEGER", "INT",
    "FLOAT", "DOUBLE", "PRECISION", "SMALLINT", "CHAR", "CHARACTER", "CSTRING", "VARCHAR", "DATE",
    "REAL", "TIME", "TIMESTAMP", "DECIMAL", "DEC", "NUMERIC", "BLOB", "SUB_TYPE", "SEGMENT", "SET",
    "NAMES", "SIZE", "COLLATE", "UNIQUE", "ADD", "DROP", "CONSTRAINT", "DECLARE", "EXTERNAL",
    "FUNCTION", "RETURNS", "ENTRY_POINT", "MODULE_NAME", "INDEX", "ASC", "ASCENDING", "DESC",
    "DESCENDING", "ON", "GENERATOR", "TO", "EXCEPTION", "COMMIT", "WORK", "GLOBAL", "PROCEDURE",
    "TRIGGER", "REFERENCES", "DOMAIN", "AS", "BY", "VALUE", "FREE_IT", "INSERT", "UPDATE", "DELETE",
    "NO", "ACTION", "CASCADE", "VIEW", "CHECK", "GRANT", "FOR", "BEFORE", "AFTER", "POSITION",
    "ACTIVE", "INACTIVE", "ROLE", "COMPUTED", "DESCRIBE", "PARAMETER", "DESCRIPTOR", "OR", "AND",
    "SELECT", "ALL", "PRIVILEGES", "WITH", "ADMIN", "OPTION", "REVOKE", "EXECUTE", "FILE", "BIGINT",
    "BOOLEAN", "PERCENT", "USING", "VARIABLE", "BEGIN", "END", "IF", "WHILE", "WHEN", "EXIT",
    "POST_EVENT", "SUSPEND", "GEN_ID", "AVG", "CAST", "COUNT", "MAX", "MIN", "SUM", "UPPER", "THEN",
    "ELSE", "IS", "IN", "CURRENT_TIME", "CURRENT_DATE", "CURRENT_TIMESTAMP", "GDSCODE", "SQLCODE",
    "GROUP", "ORDER", "ANY", "DO", "INTO", "FROM", "DISTINCT", "INNER", "OUTER", "LEFT", "RIGHT",
    "FULL", "JOIN", "WHERE", "HAVING", "UNION", "LIKE", "PLAN", "OF", "RDB$DB_KEY", "EXISTS",
    "BETWEEN", "EXTRACT", "STARTING", "STARTS", "VALUES", "RETURNING_VALUES", "SORT", "MERGE",
    "NATURAL", "CASE", "TEMPORARY", "TIES", "ROWS", "SOME", "PRESERVE", "RECREATE", "SINGULAR",
    "SAVEPOINT", "TYPE", "CURRENT", "CONTAINING", "ESCAPE", "STATISTICS", "OPEN", "CLOSE", "CROSS",
    "YEAR", "YEARDAY", "FETCH", "_<charset>", "SIMILAR"};

// Table words that don't count as keywords for this version. ROWS is here but not in the 2.5 set,
// so a column named ROWS stays bare for 1.5 and is quoted for 2.5.
const std::set<std::string_view> kNotCounted15 = {
    "GLOBAL", "DESCRIBE", "DESCRIPTOR", "BOOLEAN", "PERCENT", "USING", "TEMPORARY",
    "TIES",   "ROWS",     "PRESERVE",   "OPEN",    "CLOSE",   "CROSS", "FETCH"};
// The same kind of exception list for 2.5. The 3.0 branch doesn't use it, so BOOLEAN is bare for
// 2.5 and quoted for 3.0.
const std::set<std::string_view> kNotCounted25 = {
    "CHECK_POINT_LENGTH", "CACHE",     "GLOBAL",  "FREE_IT",   "ACTION", "CASCADE", "ROLE",
    "DESCRIBE",           "DESCRIPTOR", "BOOLEAN", "PERCENT", "TEMPORARY", "TIES"};

// Words added for 1.5. Some, such as YEAR and BIGINT, are in the shared table as well; the
// repetition changes nothing because the two tests are joined with "or".
const std::set<std::string_view> kExtra15 = {
    "BASE_NAME", "DAY", "DEBUG", "HOUR", "INPUT_TYPE", "ISOLATION", "LENGTH", "LEVEL",
    "LOG_BUFFER_SIZE", "LOGFILE", "LONG", "MANUAL", "MAXIMUM_SEGMENT", "MESSAGE", "MINUTE", "MONTH",
    "NUM_LOG_BUFFERS", "ONLY", "OUTPUT_TYPE", "OVERFLOW", "PAGE", "PAGES", "PROTECTED",
    "RAW_PARTITIONS", "READ", "RECORD_VERSION", "RESERV", "RESERVING", "RESTRICT", "RETAIN",
    "ROLLBACK", "SCHEMA", "SECOND", "SHADOW", "SHARED", "SNAPSHOT", "STABILITY", "STARTS",
    "TRANSACTION", "WAIT", "WEEKDAY", "WRITE", "YEAR", "YEARDAY", "BIGINT", "CASE",
    "CURRENT_CONNECTION", "CURRENT_ROLE", "CURRENT_TRANSACTION", "CURRENT_USER", "RECREATE",
    "RELEASE", "ROW_COUNT", "SAVEPOINT"};
// Words added for 2.5, which also count for 3.0. A word put here therefore affects both versions.
const std::set<std::string_view> kExtra25 = {
    "BIGINT", "BIT_LENGTH", "BOTH", "CASE", "CHAR_LENGTH", "CHARACTER_LENGTH", "CLOSE", "CROSS",
    "CURRENT_CONNECTION", "CURRENT_ROLE", "CURRENT_TRANSACTION", "CURRENT_USER", "DAY", "DEBUG",
    "FETCH", "HOUR", "INPUT_TYPE", "ISOLATION", "LEADING", "LENGTH", "LEVEL", "LONG", "LOWER",
    "MANUAL", "MESSAGE", "MINUTE", "MONTH", "OCTET_LENGTH", "ONLY", "OPEN", "OUTPUT_TYPE",
    "OVERFLOW", "PAGE", "PAGES", "PROTECTED", "READ", "RECORD_VERSION", "RECREATE", "RELEASE",
    "RESERV", "RESERVING", "RETAIN", "ROLLBACK", "SCHEMA", "SECOND", "SHADOW", "SHARED", "SNAPSHOT",
    "STABILITY", "STARTS", "TRANSACTION", "WAIT", "WRITE", "YEAR", "ROW_COUNT", "ROWS", "SAVEPOINT",
    "TRAILING", "TRIM", "USING"};
// The reserved words of the Firebird 3 server itself, beyond the table: a name
// the server would refuse unquoted must be quoted in its scripts.
const std::set<std::string_view> kExtra30 = {
    "BIT_LENGTH", "BOTH", "CHAR_LENGTH", "CHARACTER_LENGTH", "CONNECT", "CORR", "COVAR_POP",
    "COVAR_SAMP", "CURRENT_CONNECTION", "CURRENT_ROLE", "CURRENT_TRANSACTION", "CURRENT_USER", "DAY",
    "DELETING", "DETERMINISTIC", "DISCONNECT", "FALSE", "HOUR", "INSENSITIVE", "INSERTING",
    "LEADING", "LONG", "LOWER", "MAXIMUM_SEGMENT", "MINUTE", "MONTH", "OCTET_LENGTH", "OFFSET",
    "ONLY", "OVER", "RDB$RECORD_VERSION", "RECORD_VERSION", "RECURSIVE", "REGR_AVGX", "REGR_AVGY",
    "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY",
    "RETURN", "ROLLBACK", "ROW", "ROW_COUNT", "SCROLL", "SECOND", "SENSITIVE", "SQLSTATE", "START",
    "STDDEV_POP", "STDDEV_SAMP", "TRAILING", "TRIM", "TRUE", "UNKNOWN", "UPDATING", "VAR_POP",
    "VAR_SAMP"};

// A linear search, since the table keeps the parser's order and isn't sorted. The comparison is
// exact, so "table" in small letters isn't found.
bool InTable(std::string_view w) {
  return std::find(kTableWords.begin(), kTableWords.end(), w) != kTableWords.end();
}

// The exceptions act on the shared table alone: a word listed both as an exception and as an extra
// would still be a keyword. TRIM, for example, isn't in the table and isn't an extra for 1.5, so
// it is plain there, but the 2.5 extras make it a keyword for 2.5 and 3.0.
bool IsKeyword(std::string_view w, V version) {
  switch (version) {
    case V::st_FireBird_15:
      return (InTable(w) && !kNotCounted15.count(w)) || kExtra15.count(w);
    case V::st_Firebird_25:
      return (InTable(w) && !kNotCounted25.count(w)) || kExtra25.count(w);
    case V::st_Firebird_30:
      // 3.0 takes the table whole and builds on the 2.5 extras. DEBUG is reserved here through
      // kExtra25 alone, as kExtra30 doesn't repeat it.
      return InTable(w) || kExtra25.count(w) || kExtra30.count(w);
    // Other versions go by the table with no exceptions or extras.
    default:
      return InTable(w);
  }
}

}  // namespace

// Returns a reference to constant data that lives as long as the program, so callers may keep it.
const std::array<std::string_view, 192>& KeywordTable() { return kTableWords; }

bool IsKeywordOf(std::string_view word, TIBSQLServerVersionType version) {
  std::string up(word);
  // Folds a to z by hand, so the result doesn't depend on the locale and bytes beyond ASCII stay
  // as they are.
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return IsKeyword(up, version);
}

bool IdentNeedsQuoting(std::string_view name, TIBSQLServerVersionType version) {
  // An empty name stays empty rather than becoming a pair of quotes.
  if (name.empty()) return false;
  const auto upper = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
  // A leading digit, "$", "_" or small letter needs quotes, although the first three are accepted
  // further on in a name.
  if (!upper(static_cast<unsigned char>(name[0]))) return true;
  for (size_t i = 1; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // Small letters need quotes because the server folds unquoted names to capitals: Abc written
    // bare would mean ABC. Bytes above 127 fail this test too, so names with accented or non-Latin
    // letters are quoted.
    if (!(upper(c) || (c >= '0' && c <= '9') || c == '$' || c == '_')) return true;
  }
  // The name holds no small letters at this point, so it can go to the exact lookup without
  // folding. ORDER passes the character tests and is quoted for this reason alone.
  return IsKeyword(name, version);
}

std::string QuoteIdent(std::string_view name, TDatabaseType kind, TIBSQLServerVersionType version,
                       TIBSQLDialectType dialect) {
  if (kind != TDatabaseType::dbInterBase || dialect != 3 || !IdentNeedsQuoting(name, version))
    return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    // The name A"B comes out as "A""B".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace updater
