/*
 * Scans SQL text without parsing its grammar: it splits scripts into statements, swaps named
 * parameters for other text and checks identifiers. The scanners share one helper that jumps over
 * quoted text and comments, so a terminator or colon inside them is not taken for syntax. Script
 * splitting also follows SET TERM, which changes the terminator while the scan is running.
 */
#include "platform/db/sql_text.h"

#include <cctype>

#include "platform/db/db_error.h"
#include "platform/util/text/text.h"

namespace platform::db {

namespace {

using platform::util::Trim;
std::string Upper(std::string_view s) { return platform::util::UpperCase(s); }

// Skips a quoted text or a comment starting at i; returns the index after it,
// or i when none starts there.
size_t SkipQuotedOrComment(std::string_view s, size_t i) {
  // The index must lie inside the text. Callers detect a skip by comparing the result with i.
  char c = s[i];
  if (c == '\'' || c == '"') {
    size_t j = i + 1;
    while (j < s.size()) {
      if (s[j] == c) {
        // A doubled quote is part of the text: in 'it''s' the pair at 3 and 4 is stepped over and
        // the result is 7, after the last quote. Text left open runs to the end.
        if (j + 1 < s.size() && s[j + 1] == c) { j += 2; continue; }
        return j + 1;
      }
      ++j;
    }
    return s.size();
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    size_t j = s.find('\n', i);
    return j == std::string_view::npos ? s.size() : j + 1;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    size_t j = s.find("*/", i + 2);
    return j == std::string_view::npos ? s.size() : j + 2;
  }
  return i;
}

// "SET TERM x" (any case, blanks between), returning the new terminator.
bool IsSetTerm(std::string_view stmt, std::string& term) {
  std::string t = Trim(stmt);
  std::string u = Upper(t);
  if (u.rfind("SET", 0) != 0) return false;
  size_t i = 3;
  if (i >= u.size() || !std::isspace(static_cast<unsigned char>(u[i]))) return false;
  while (i < u.size() && std::isspace(static_cast<unsigned char>(u[i]))) ++i;
  if (u.compare(i, 4, "TERM") != 0) return false;
  i += 4;
  if (i >= u.size() || !std::isspace(static_cast<unsigned char>(u[i]))) return false;
  // Keywords are matched in the upper-case copy, but the terminator comes from the original text
  // and keeps its case.
  term = Trim(t.substr(i));
  return !term.empty();
}

}  // namespace

// With "SET TERM ^ ; CREATE ... BEGIN ...; END ^ SET TERM ; ^" the first command makes ^ the
// terminator, the body comes out whole despite its inner semicolons, and the last command restores
// the semicolon. SET TERM commands are not returned, and statements lose their terminator.
std::vector<std::string> SplitScript(std::string_view script) {
  std::vector<std::string> out;
  std::string term = ";";
  size_t start = 0, i = 0;
  auto emit = [&](size_t end) {
    std::string stmt = Trim(script.substr(start, end - start));
    std::string newTerm;
    if (IsSetTerm(WithoutLeadingComments(stmt), newTerm)) {
      term = newTerm;
    } else if (!stmt.empty()) {
      // A statement made only of comments carries nothing to run.
      bool onlyComments = true;
      for (size_t k = 0; k < stmt.size();) {
        size_t n = SkipQuotedOrComment(stmt, k);
        // The helper also skips quoted text, which is content; testing the first character lets
        // only comments pass as empty.
        if (n != k && (stmt[k] == '-' || stmt[k] == '/')) { k = n; continue; }
        if (!std::isspace(static_cast<unsigned char>(stmt[k]))) { onlyComments = false; break; }
        ++k;
      }
      if (!onlyComments) out.push_back(stmt);
    }
  };
  while (i < script.size()) {
    size_t n = SkipQuotedOrComment(script, i);
    if (n != i) { i = n; continue; }
    if (script.compare(i, term.size(), term) == 0) {
      size_t len = term.size();  // emit may change the terminator
      emit(i);
      i += len;
      start = i;
      continue;
    }
    ++i;
  }
  // The last statement needs no terminator; a blank remainder is dropped by emit.
  emit(script.size());
  return out;
}

// Comments after the first real character stay. A lone - or / ends the skipping, and text made
// only of comments gives an empty string.
std::string WithoutLeadingComments(std::string_view stmt) {
  size_t i = 0;
  while (i < stmt.size()) {
    if (std::isspace(static_cast<unsigned char>(stmt[i]))) { ++i; continue; }
    if (stmt[i] == '-' || stmt[i] == '/') {
      size_t n = SkipQuotedOrComment(stmt, i);
      if (n != i) { i = n; continue; }
    }
    break;
  }
  return std::string(stmt.substr(i));
}

std::string ReplaceParams(std::string_view sql, const std::function<std::string(const std::string&)>& with) {
  std::string r;
  size_t i = 0;
  while (i < sql.size()) {
    size_t n = SkipQuotedOrComment(sql, i);
    if (n != i) { r.append(sql.substr(i, n - i)); i = n; continue; }
    char c = sql[i];
    // A name must start with a letter or underscore, so "12:30" is left alone, and the second
    // colon of "::" starts no parameter.
    if (c == ':' && i + 1 < sql.size() &&
        (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_') &&
        !(i > 0 && sql[i - 1] == ':')) {
      size_t j = i + 1;
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' || sql[j] == '$')) ++j;
      // The callback gets the name in upper case and without its colon.
      r.append(with(Upper(sql.substr(i + 1, j - i - 1))));
      i = j;
      continue;
    }
    r.push_back(c);
    ++i;
  }
  return r;
}

// "A = :cod AND B = :COD" becomes "A = ? AND B = ?" with the names COD, COD: one entry per marker,
// in order, as binding by position needs.
TParsedSql ParseParams(std::string_view sql) {
  TParsedSql r;
  r.sql = ReplaceParams(sql, [&](const std::string& name) {
    r.names.push_back(name);
    return std::string("?");
  });
  return r;
}

// Accepts 1 to 63 characters, so "RDB$DATABASE" passes, while "1A", "A B" and an empty name do
// not.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
  return true;
}

void CheckIdentifier(std::string_view name) {
  if (!IsIdentifier(name)) throw EDatabaseError("Nome inválido para a base de dados: \"" + std::string(name) + "\"");
}

}  // namespace platform::db
