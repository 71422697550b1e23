// The Firebird script parser: statements, their kinds and texts, terminators,
// dialect and character set, descriptions and the errors of the statement loop.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/util/text/text.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/model/object_lists.h"
#include "updater/test_kinds.h"

using namespace updater;

namespace {

// The numeric value of the enum is the index, so the names must stand in the order of TStatType.
// There is no range check: a value past stPackage would read beyond the table, so a new statement
// type needs its name here as well.
const char* StatName(TStatType t) {
  static const char* n[] = {"stConnect", "stReconnect", "stCreateDb", "stSet", "stSetBlobFile", "st_Commit",
                            "stStatement", "stComment", "stProcedure", "stTrigger", "stSetNames", "stCharSet",
                            "stSqlDialect", "stDescription", "stSelect", "stInsert", "stUpdate", "stDelete",
                            "stExecuteBlock", "stPackage"};
  return n[static_cast<int>(t)];
}
// Indexed by value like StatName, with the same need to match the order of TDbOperation.
const char* OpName(TDbOperation o) {
  static const char* n[] = {"odbUnknown", "odbCreate", "odbAlter", "odbDrop", "odbEmpty", "odbRestore",
                            "odbEmptyCreate", "odbEmptyDrop", "odbSet", "odbCommit", "odbComment",
                            "odbDescription", "odbInsert", "odbUpdate", "odbDelete"};
  return n[static_cast<int>(o)];
}
// Kinds beyond the 23 named ones come out as their number, so a value of 25 gives "25" and never
// reads past the table.
std::string KindName(TDbObject k) {
  static const char* n[] = {"dboUnknown", "dboTable", "dboProcedure", "dboTrigger", "dboFunction",
                            "dboException", "dboIndex", "dboDomain", "dboView", "dboGenerator", "dboEvent",
                            "dboField", "dboParam", "dboDatabase", "dboConstraint", "dboPKey", "dboFKey",
                            "dboUnique", "dboCheck", "dboReferences", "dboCtrDefault", "dboRole", "dboGrant"};
  const int i = static_cast<int>(k);
  return i < 23 ? n[i] : std::to_string(i);
}

// What one parse raised, in the order of the callbacks. Events are flattened to strings so that a
// whole run can be compared at once and a mismatch prints readably.
struct ParseRun {
  std::vector<std::string> events;  // type|name|kind|operation|owner|text, line breaks as "~"
  std::vector<std::string> errors;
};

// Splits at "\n" only: a "\r" before it stays on the line, and a newline at the very end adds no
// empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// Runs a script through p and records its callbacks. Both handlers write to this call's r and stay
// installed afterwards, so a parser that is used again should go through Parse again, which
// replaces them.
ParseRun Parse(TIbExParser& p, const std::string& script, TObjs* objs = nullptr) {
  ParseRun r;
  p.OnErrorMessage = [&](void*, const std::string& t) { r.errors.push_back(t); };
  p.OnAddStatement = [&](void*, const std::string& text, TStatType typ, const std::string& name, TDbObject kind,
                         TDbOperation op, const std::string& owner, TStatement*& st) {
    // The handler hands back no statement object, as only the values passed to it are of interest.
    st = nullptr;
    // Line breaks inside a statement become "~", which keeps an event on one line and lets the
    // golden file hold one event per line.
    r.events.push_back(std::string(StatName(typ)) + "|" + name + "|" + KindName(kind) + "|" + OpName(op) + "|" +
                       owner + "|" + platform::util::ReplaceAll(text, "\r\n", "~"));
  };
  // A scratch object list for callers that do not look at the objects. It must outlive
  // ParseScript, so it is declared outside the call.
  TObjs own;
  p.ParseScript(Lines(script), objs ? objs : &own);
  return r;
}

// The path is taken relative to DUNEL_SOURCE_DIR, or to the working directory when that is not
// set. A file that cannot be opened gives an empty string, not an error, so the tests assert that
// their script is not empty. Binary mode keeps the line ends as stored.
std::string ReadSource(const std::string& path) {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ReadGolden(const std::string& name) { return ReadSource("tests/updater/golden/" + name); }

}  // namespace

TEST(UpdaterScriptParser, FirebirdScriptGivesItsStatements) {
  TIbExParser p;
  p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  const std::string script = ReadGolden("fb3_script.sql");
  ASSERT_FALSE(script.empty());
  const ParseRun r = Parse(p, script);
  std::string got;
  // The newline also follows the last event, so the golden file has to end with one.
  for (const auto& e : r.events) got += e + "\n";
  EXPECT_EQ(got, ReadGolden("fb3_script.events"));
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(p.MsgManager().MsgCount(), 0);
  // These values are left in the parser's options by the statements of the script, so they are
  // read after the parse.
  EXPECT_EQ(p.IBServerOptions().SQLDialect, 3);
  EXPECT_EQ(p.IBServerOptions().DBCharSet(), "WIN1252");
  EXPECT_EQ(p.ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(p.TermStr(), ";");
}

// Compares the full list of events, so an extra, missing or reordered statement fails as well as a
// wrong text. An empty list means that the statements are accepted without raising an event.
TEST(UpdaterScriptParser, StatementCases) {
  struct Case {
    std::string script;
    std::vector<std::string> want;
  };
  // Event texts leave out the terminator. In the first case "^" ends the statement, so the ";"
  // after EXIT belongs to the body, and the two SET TERM lines raise nothing: one event remains.
  const std::vector<Case> cases = {
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END ^\nSET TERM ; ^",
       {"stStatement|P|dboProcedure|odbCreate||CREATE PROCEDURE P AS BEGIN EXIT; END"}},
      {"INSERT INTO VERSAO VALUES (1);\ninsert into VERSAO values (2);",
       {"stInsert|VERSAO|dboTable|odbInsert||INSERT INTO VERSAO VALUES (1)",
        "stInsert|VERSAO|dboTable|odbInsert||insert into VERSAO values (2)"}},
      // Dialect 1 reads a double-quoted text as a string, dialect 3 as a name.
      {"DELETE FROM \"Clientes\";\nSET SQL DIALECT 3;\nDELETE FROM \"Clientes\";",
       {"stDelete||dboTable|odbDelete||DELETE FROM \"Clientes\"", "stSqlDialect|3|dboUnknown|odbSet||SET SQL DIALECT 3",
        "stDelete|Clientes|dboTable|odbDelete||DELETE FROM \"Clientes\""}},
      {"COMMIT WORK; GRANT ALL ON T TO R WITH GRANT OPTION; COMMENT ON TABLE T IS NULL;\n"
       "EXECUTE PROCEDURE P; ALTER INDEX I ACTIVE; SET TERM !! ;\nCOMMIT!!",
       {}},
      {"SET AUTODDL OFF; SET BLOBFILE 'b.lob'; SET TRANSACTION READ COMMITTED; RECONNECT;",
       {"stSet||dboUnknown|odbSet||SET AUTODDL OFF", "stSetBlobFile|b.lob|dboUnknown|odbSet||SET BLOBFILE 'b.lob'",
        "stSet||dboUnknown|odbSet||SET TRANSACTION READ COMMITTED", "stReconnect||dboUnknown|odbUnknown||RECONNECT"}},
      {"CREATE TRIGGER T_AI FOR T AFTER INSERT AS BEGIN IF (1 = 1) THEN BEGIN EXIT; END END;\nDROP TRIGGER T_AI;",
       {"stStatement|T_AI|dboTrigger|odbCreate||CREATE TRIGGER T_AI FOR T AFTER INSERT AS BEGIN IF (1 = 1) THEN "
        "BEGIN EXIT; END END",
        "stStatement|T_AI|dboTrigger|odbDrop||DROP TRIGGER T_AI"}},
      {"ALTER PROCEDURE P AS BEGIN EXIT; END;\nDECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE "
       "ENTRY_POINT 'f' MODULE_NAME 'm';",
       {"stStatement|P|dboProcedure|odbAlter||ALTER PROCEDURE P AS BEGIN EXIT; END",
        "stStatement|F|dboFunction|odbCreate||DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE "
        "ENTRY_POINT 'f' MODULE_NAME 'm'"}},
      // Without SET TERM: declarations, nested blocks and CASE ... END stay in one statement.
      {"CREATE TRIGGER T_BI FOR T BEFORE INSERT AS DECLARE VARIABLE X INTEGER; BEGIN X = CASE WHEN 1 = 1 THEN 1 "
       "END; END;\nCREATE VIEW V AS SELECT CASE WHEN A = 1 THEN 'S' END FROM T;",
       {"stStatement|T_BI|dboTrigger|odbCreate||CREATE TRIGGER T_BI FOR T BEFORE INSERT AS DECLARE VARIABLE X "
        "INTEGER; BEGIN X = CASE WHEN 1 = 1 THEN 1 END; END",
        "stStatement|V|dboView|odbCreate||CREATE VIEW V AS SELECT CASE WHEN A = 1 THEN 'S' END FROM T"}},
  };
  for (const Case& c : cases) {
    // A new parser for each case, because a script's settings outlast it: the DELETE case ends in
    // dialect 3, and the one with COMMIT!! ends with "!!" as terminator.
    TIbExParser p;
    p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    const ParseRun r = Parse(p, c.script);
    EXPECT_EQ(r.events, c.want) << c.script;
    EXPECT_EQ(p.MsgManager().ErrCount(), 0) << c.script << "\n" << (r.errors.empty() ? "" : r.errors[0]);
  }
}

// An error does not stop the loop: after "FOO BAR;" is rejected, the DROP TABLE behind it still
// gives its event.
TEST(UpdaterScriptParser, ErrorsOfTheStatementLoop) {
  struct Case {
    std::string script;
    std::string firstError;
    // Counts the events of the whole script. A faulty statement may raise one too: "DROP WIDGET
    // W;" gives one, "CREATE WIDGET W;" none.
    int events;
  };
  const std::vector<Case> cases = {
      {"FOO BAR; DROP TABLE T;", "Unknown statement: <Ident>", 1},
      {"( ; DROP TABLE T;", "Missing/unknown: DDL-statement: <(>", 1},
      {"DROP WIDGET W;", "Unknown DROP statement", 1},
      {"DROP TABLE T", "Missing: <TERM> (<EOF>)", 1},
      {"SET AUTODDL MAYBE;", "Missing: ON/OFF in \"SET AUTODDL...\"", 1},
      {"COMMENT ON WIDGET W IS 'x';", "Unknown Comment-statement", 0},
      {"COMMENT ON TABLE T IS 5;", "Invalid comment text", 0},
      {"CONNECT 'db' CACHE 5;", "Unknown token in DB-declaration.", 0},
      {"DESCRIBE WIDGET W 'x';", "Unknown DESCRIBE statement.", 1},
      {"CREATE WIDGET W;", "Unknown CREATE statement.", 0},
  };
  for (const Case& c : cases) {
    TIbExParser p;
    p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    p.SetScriptFileName("s.sql");
    const ParseRun r = Parse(p, c.script);
    // At least one, since a single bad statement may leave several messages. The assertion also
    // guards the access to the first message below.
    ASSERT_GE(p.MsgManager().ErrCount(), 1) << c.script;
    EXPECT_EQ(p.MsgManager().Messages()[0]->Msg, c.firstError) << c.script;
    ASSERT_EQ(r.errors.size(), 1u) << c.script;  // only the first error is raised
    // The raised text is the stored message followed by the script name and position. Searching
    // backwards from index 0 can match only at the start, so the line and column after the prefix
    // stay unchecked.
    EXPECT_TRUE(r.errors[0].rfind(c.firstError + "\r\nScript: s.sql Line:", 0) == 0) << r.errors[0];
    EXPECT_EQ(static_cast<int>(r.events.size()), c.events) << c.script;
  }
}

// With 2.5, 0x1F is one number, 1 * 16 + 15 = 31, and X'4142' is a string of the bytes 41 and 42,
// "AB". With 1.5 the same 0x1F falls apart into the number 0 and the name X1F.
TEST(UpdaterScriptParser, HexadecimalNumbersByServerVersion) {
  TIbExParser p;
  p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_25;
  p.SetText("0x1F X'4142'");
  p.NextSym();
  EXPECT_EQ(p.Sy, sy::Integer);
  EXPECT_EQ(p.IntVal, 31);
  p.NextSym();
  EXPECT_EQ(p.Sy, sy::String);
  EXPECT_EQ(p.StrVal, "AB");
  TIbExParser old;
  old.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_FireBird_15;
  old.SetText("0x1F");
  old.NextSym();
  EXPECT_EQ(old.Sy, sy::Integer);
  EXPECT_EQ(old.IntVal, 0);
  old.NextSym();
  EXPECT_EQ(old.Sy, sy::Ident);
  EXPECT_EQ(old.Ident, "X1F");
}

TEST(UpdaterScriptParser, KeywordsFollowTheServerVersion) {
  TIbExParser p;
  p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_25;
  p.SetText("ROLE Integer int _WIN1252");
  p.NextSym();
  EXPECT_EQ(p.Sy, sy::Ident);  // not a keyword of that version
  p.NextSym();
  // The code is kept to compare with that of "int" below, so the test does not depend on its
  // actual number.
  const uint8_t integer = p.Sy;
  EXPECT_GE(integer, kFirstKeywordSy);
  EXPECT_EQ(p.SyResWord, "INTEGER");
  p.NextSym();
  EXPECT_EQ(p.Sy, integer);  // a synonym shares the code
  p.NextSym();
  // Character set prefixes share one generic keyword entry. The word actually written is found in
  // Ident.
  EXPECT_EQ(p.SyResWord, "_<charset>");
  EXPECT_EQ(p.Ident, "_WIN1252");
  // The version is changed on a parser already in use, and the next text must be read with the
  // keywords of the new one: ROLE now is a keyword.
  p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  p.SetText("ROLE");
  p.NextSym();
  EXPECT_GE(p.Sy, kFirstKeywordSy);
}

// COMMENT ON and DESCRIBE both set the description of the object, but only DESCRIBE raises an
// event. Four statements therefore give two events.
TEST(UpdaterScriptParser, DescriptionsReachTheObjects) {
  TObjs objs;
  auto t = std::make_unique<updater_test::Table>(&objs, "CLIENTES");
  // The pointer stays usable after the table is moved into objs, as only the ownership changes
  // hands and the table itself stays in place.
  TDbObj* nome = t->AddField("NOME");
  objs.AddObj(std::move(t));
  objs.AddObj(std::make_unique<updater_test::Kind>(&objs, TDbObject::dboGenerator, "G", "TGnrData"));
  TIbExParser p;
  p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  const ParseRun r = Parse(p,
                      "COMMENT ON TABLE CLIENTES IS 'Clientes';\nCOMMENT ON COLUMN CLIENTES.NOME IS 'Nome';\n"
                      "DESCRIBE GENERATOR G 'Gerador';\nDESCRIBE FIELD NOME TABLE CLIENTES 'Razão social';",
                      &objs);
  EXPECT_EQ(objs.GetTable("CLIENTES")->Description(), "Clientes");
  // NOME is described twice, first as 'Nome' by COMMENT ON COLUMN; the later DESCRIBE FIELD
  // replaces it.
  EXPECT_EQ(nome->Description(), "Razão social");
  EXPECT_EQ(objs.GetGenerator("G")->Description(), "Gerador");
  EXPECT_EQ(r.events, (std::vector<std::string>{
                          "stDescription|G|dboGenerator|odbDescription||DESCRIBE GENERATOR G 'Gerador'",
                          "stDescription|NOME|dboField|odbDescription|CLIENTES|DESCRIBE FIELD NOME TABLE CLIENTES "
                          "'Razão social'"}));
  EXPECT_EQ(p.MsgManager().ErrCount(), 0);
}

TEST(UpdaterScriptParser, ReferenceSchemaParsesWithoutErrors) {
  // The names that start lines of the schema, found by a plain pattern, are
  // the objects of the statements the parser raises, in the same order.
  const std::string script = ReadSource("resources/database/schema.sql");
  ASSERT_FALSE(script.empty());
  std::vector<std::string> want;
  // Group 5 is the name, because the optional UNIQUE and DESC are groups 3 and 4. "CREATE UNIQUE
  // INDEX X" gives X, and "SET SQL DIALECT 3" gives 3, which is also the name in its event.
  // Another group added before the name would shift the index used below.
  const std::regex head(R"(^(CREATE (TABLE|SEQUENCE|TRIGGER|(UNIQUE )?(DESC )?INDEX)|SET SQL DIALECT) +([A-Z0-9_$]+))");
  for (const std::string& l : Lines(script)) {
    std::smatch m;
    if (std::regex_search(l, m, head)) want.push_back(m[5]);
  }
  TIbExParser p;
  p.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  const ParseRun r = Parse(p, script);
  EXPECT_EQ(p.MsgManager().MsgCount(), 0) << (r.errors.empty() ? "" : r.errors[0]);
  std::vector<std::string> got;
  // The name is the second field of an event. Bars inside the statement text, as in "||", come
  // later and do not disturb it.
  for (const std::string& e : r.events) got.push_back(platform::util::Split(e, '|')[1]);
  // Keeps the comparison from passing on two short or empty lists if the pattern no longer fits
  // the schema.
  EXPECT_GT(want.size(), 50u);
  EXPECT_EQ(got, want);
  EXPECT_EQ(p.IBServerOptions().SQLDialect, 3);
}
