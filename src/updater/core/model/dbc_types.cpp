/*
 * Implements the small text helpers for statement ends, literals, qualified names and integers,
 * none of which keeps any state.
 */
#include "updater/core/model/dbc_types.h"

#include <charconv>

namespace updater {

std::string StatementTerm(TDatabaseType kind) {
  switch (kind) {
    case TDatabaseType::dbSybaseASA:
    case TDatabaseType::dbSybaseASE:
      // The leading line break puts the word on a line of its own, as these tools require.
      return "\r\ngo\r\n";
    case TDatabaseType::dbMSSQL:
      return "\r\nGO\r\n";
    default:
      return ";\r\n";
  }
}

std::string QuoteLiteral(std::string_view text, TDatabaseType /*kind*/) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string QualifiedName(std::string_view schema, std::string_view name) {
  if (schema.empty()) return std::string(name);
  return std::string(schema) + "." + std::string(name);
}

bool StrToIntOk(std::string_view text, int& value) {
  value = 0;
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, value);
  // Trailing characters count as failure: "12x" parses 12 but returns false with value 0.
  if (r.ec != std::errc() || r.ptr != e) {
    value = 0;
    return false;
  }
  return true;
}

}  // namespace updater
