/*
 * Joins the script's lines into one text and walks it character by character, gathering the
 * current statement in a buffer. When the current terminator turns up outside quotes and comments,
 * the buffer is flushed: a SET TERM changes the terminator, and other text becomes a statement
 * that Classify labels before it is stored. Classify also writes script-wide settings (dialect,
 * character set, connect text) into the result, so a later statement of the same kind overrides an
 * earlier one.
 */
#include "updater/core/internal/script_splitter.h"

#include "platform/util/text.h"

namespace updater::internal {

using platform::util::Trim;
using platform::util::UpperCase;

namespace {

// Splits at white space, "(" and ";", and stops at `count` words. "INSERT INTO T(A)" with count 4
// gives INSERT, INTO, T and "A)", because ")" does not separate.
std::vector<std::string> Words(const std::string& s, size_t count) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ';') {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
      if (w.size() >= count) break;
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && w.size() < count) w.push_back(cur);
  return w;
}

void Classify(TSplitStatement& st, TSplitResult& r) {
  const std::vector<std::string> w = Words(UpperCase(st.Text), 4);
  // A word past the end reads as empty, so short statements need no length checks below.
  const auto at = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
  const std::string w0 = at(0), w1 = at(1), w2 = at(2);
  if (w0 == "INSERT") {
    st.Typ = TStatType::stInsert;
    st.Operation = TDbOperation::odbInsert;
  } else if (w0 == "UPDATE") {
    st.Typ = TStatType::stUpdate;
    st.Operation = TDbOperation::odbUpdate;
  } else if (w0 == "DELETE") {
    st.Typ = TStatType::stDelete;
    st.Operation = TDbOperation::odbDelete;
  } else if (w0 == "SELECT") {
    st.Typ = TStatType::stSelect;
  } else if (w0 == "COMMIT") {
    st.Typ = TStatType::st_Commit;
    st.Operation = TDbOperation::odbCommit;
  } else if (w0 == "CONNECT") {
    st.Typ = TStatType::stConnect;
    r.ConnectText = st.Text;
  } else if (w0 == "RECONNECT") {
    st.Typ = TStatType::stReconnect;
  } else if (w0 == "SET" && w1 == "NAMES") {
    st.Typ = TStatType::stSetNames;
    // Taken from the original text, not from the upper-cased words, so "set names utf8" leaves
    // ObjName as utf8 while DBCharSet becomes UTF8.
    st.ObjName = Trim(Words(st.Text, 3).size() > 2 ? Words(st.Text, 3)[2] : "");
    r.DBCharSet = UpperCase(st.ObjName);
  } else if (w0 == "SET" && w1 == "SQL" && w2 == "DIALECT") {
    st.Typ = TStatType::stSqlDialect;
    int d = 0;
    if (StrToIntOk(at(3), d)) r.SQLDialect = d;
  } else if (w0 == "SET") {
    // Must come after the NAMES and SQL DIALECT tests, which it would otherwise swallow.
    st.Typ = TStatType::stSet;
  } else if (w0 == "EXECUTE" && w1 == "BLOCK") {
    st.Typ = TStatType::stExecuteBlock;
  } else {
    std::string kind = w1, name = w2;
    // In "CREATE OR ALTER PROCEDURE P" the kind is the fourth word and the name the fifth. Only
    // four words are read, so ObjName stays empty here.
    if ((w0 == "CREATE" || w0 == "RECREATE") && w1 == "OR" && at(2) == "ALTER") {
      kind = at(3);
      name.clear();
    }
    if (kind == "PROCEDURE") {
      st.Typ = TStatType::stProcedure;
      st.ObjType = TDbObject::dboProcedure;
    } else if (kind == "TRIGGER") {
      st.Typ = TStatType::stTrigger;
      st.ObjType = TDbObject::dboTrigger;
    }
    st.Operation = w0 == "DROP" ? TDbOperation::odbDrop
                   : w0 == "ALTER" ? TDbOperation::odbAlter
                   : (w0 == "CREATE" || w0 == "RECREATE") ? TDbOperation::odbCreate
                                                           : TDbOperation::odbUnknown;
    st.ObjName = name;
  }
}

}  // namespace

TSplitResult SplitScript(const std::vector<std::string>& lines) {
  TSplitResult r;
  std::string text;
  std::vector<int> lineOf;  // line of each character
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    text += '\n';
    // Gives the characters just added, newline included, the index i, which keeps lineOf as long
    // as text.
    lineOf.resize(text.size(), static_cast<int>(i));
  }
  std::string term = ";";
  std::string cur;
  int curLine = -1;
  // Ends the statement held in `cur`. A blank one is dropped, so ";;" adds nothing.
  const auto flush = [&](bool) {
    std::string t = Trim(cur);
    cur.clear();
    if (t.empty()) return;
    const std::string u = UpperCase(t);
    // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^", and the first word after the
    // keyword becomes the new terminator. The statement itself is not stored.
    if (u.rfind("SET TERM", 0) == 0) {  // SET TERM <new> <old>
      std::string rest = Trim(t.substr(8));
      size_t sp = rest.find_first_of(" \t\r\n");
      term = sp == std::string::npos ? rest : rest.substr(0, sp);
      // An empty terminator would match at every position and the scan would stop advancing.
      if (term.empty()) term = ";";
      return;
    }
    TSplitStatement st;
    st.Text = t;
    st.Line = curLine < 0 ? 0 : curLine;
    Classify(st, r);
    r.Statements.push_back(std::move(st));
  };
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (Trim(cur).empty()) {
      // Comments between statements are not statements.
      if (c == '/' && i + 1 < n && text[i + 1] == '*') {
        // Lands on the closing "/" so that the loop's own step moves past it. An unclosed comment
        // ends the scan.
        size_t e = text.find("*/", i + 2);
        i = e == std::string::npos ? n : e + 1;
        continue;
      }
      if (c == '-' && i + 1 < n && text[i + 1] == '-') {
        while (i < n && text[i] != '\n') ++i;
        continue;
      }
      // Runs only while `cur` is blank, so the line stays that of the statement's first character.
      if (!std::isspace(static_cast<unsigned char>(c))) curLine = lineOf[i];
    }
    // Quoted text is copied whole, so a terminator inside it does not split. A doubled quote, as
    // in 'it''s', is stepped over as a pair; an unclosed quote takes the rest of the script.
    if (c == '\'' || c == '"') {
      size_t e = i + 1;
      for (;;) {
        e = text.find(c, e);
        if (e == std::string::npos) {
          e = n - 1;
          break;
        }
        if (e + 1 < n && text[e + 1] == c) {
          e += 2;
          continue;
        }
        break;
      }
      cur += text.substr(i, e - i + 1);
      i = e;
      continue;
    }
    // A block comment inside a statement stays in its text, but a terminator within it does not
    // split.
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t e = text.find("*/", i + 2);
      e = e == std::string::npos ? n - 1 : e + 1;
      cur += text.substr(i, e - i + 1);
      i = e;
      continue;
    }
    // The terminator may be longer than one character: skip all but the last, which the loop steps
    // over.
    if (text.compare(i, term.size(), term) == 0) {
      flush(true);
      i += term.size() - 1;
      continue;
    }
    // SET TERM itself ends with the current terminator; "SET TERM ^ ;" is read above.
    cur += c;
  }
  // The last statement may lack a terminator.
  flush(false);
  return r;
}

}  // namespace updater::internal
