/*
 * Checks the text-level SQL helpers against literal expectations, with no database involved:
 * splitting a script into statements, turning named parameters into question marks, and telling
 * plain identifiers from other text.
 */
#include "platform/db/sql_text.h"

#include <gtest/gtest.h>

using platform::db::ParseParams;
using platform::db::SplitScript;

// A SET TERM line changes the terminator and yields no statement: under ^ the trigger body keeps
// its inner semicolons. A comment ahead of a statement stays in its text, but a tail of nothing
// but comments is dropped.
TEST(SplitScript, StatementsTerminatorsQuotesAndComments) {
  struct Case {
    const char* script;
    std::vector<std::string> want;
  } cases[] = {
      {"CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);", {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
      {"INSERT INTO T VALUES ('a;b');  -- a comment; here\n/* block; */ SELECT 1 FROM RDB$DATABASE",
       {"INSERT INTO T VALUES ('a;b')", "-- a comment; here\n/* block; */ SELECT 1 FROM RDB$DATABASE"}},
      {"SET TERM ^ ;\nCREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND^\nSET TERM ; ^\nCOMMIT;",
       {"CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND", "COMMIT"}},
      {"set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ; !!\n", {"EXECUTE BLOCK AS BEGIN END"}},
      {"  ;; -- only a comment\n", {}},
      {"INSERT INTO T VALUES ('it''s; ok');", {"INSERT INTO T VALUES ('it''s; ok')"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitScript(c.script), c.want) << c.script;
}

TEST(ParseParams, NamesBecomePlaceholdersOutsideQuotes) {
  // names follows the question marks from left to right, upper-cased and with repeats kept: :cod
  // and :Cod give COD twice, :D_2 gives D_2.
  auto p = ParseParams("SELECT * FROM T WHERE A = :cod AND B = ':nao' AND C = :Cod -- :x\n AND D = :D_2");
  EXPECT_EQ(p.sql, "SELECT * FROM T WHERE A = ? AND B = ':nao' AND C = ? -- :x\n AND D = ?");
  EXPECT_EQ(p.names, (std::vector<std::string>{"COD", "COD", "D_2"}));
}

TEST(Identifiers, OnlyPlainNamesPass) {
  for (const char* ok : {"CLIENTE", "cod_emp", "RDB$DATABASE", "GEN_1"}) EXPECT_TRUE(platform::db::IsIdentifier(ok)) << ok;
  for (const char* bad : {"", "1A", "A B", "A;DROP", "X'", "A-B"}) EXPECT_FALSE(platform::db::IsIdentifier(bad)) << bad;
}
