// Statement lists: adding, captions, the add veto, loading, and the script text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "updater/core/executor/sql_exec.h"

using namespace updater;

namespace {

// Reads in binary mode so the \r\n pairs in a golden file reach the comparison unchanged. The path
// falls back to the current directory when DUNEL_SOURCE_DIR is unset. A file that cannot be opened
// yields an empty string, so it shows up as a text mismatch and not as an open error.
std::string Golden(const std::string& name) {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/tests/updater/golden/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts from an empty vector because GetScript appends to what it is given. The lines are joined
// with a bare \n, so a golden file has to use the same separator between list entries.
std::string Script(TSQLExec& e, bool renumber = false) {
  std::vector<std::string> lines;
  e.GetScript(lines, renumber);
  return JoinLines(lines, "\n");
}

}  // namespace

TEST(UpdaterStatements, AddCountsLinesAndUpdateKinds) {
  TIBSQLExec e;
  // An empty text is refused for an ordinary statement but accepted for a comment, where it stands
  // for a blank line: Line stays at 0 after the first call and becomes 1 after the second.
  EXPECT_EQ(e.Add("", TStatType::stStatement), nullptr);
  EXPECT_EQ(e.Line, 0);
  TStatement* c = e.Add("", TStatType::stComment);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Term, "");
  EXPECT_EQ(e.Line, 1);
  e.Add("SET NAMES UTF8", TStatType::stSetNames, "UTF8");
  // Checked before the CREATE is added: a comment and a SET NAMES change nothing in the database,
  // so they must not turn the list into an update script.
  EXPECT_FALSE(e.IsUpdateScript());
  const int before = e.Line;
  TStatement* s = e.Add("CREATE TABLE T (\r\n  ID INTEGER\r\n)", TStatType::stStatement, "T", TDbObject::dboTable,
                        TDbOperation::odbCreate);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Len, 3);
  EXPECT_EQ(s->Term, ";\r\n");
  // The text spans three lines, which is its Len, yet the counter moves by four. The extra line
  // goes with the terminator, which carries a line break of its own.
  EXPECT_EQ(e.Line, before + 4);
  EXPECT_TRUE(e.IsUpdateScript());
  // Indexes start at 0 and the refused empty statement took no slot: the comment is 0, SET NAMES
  // is 1, this table is 2.
  EXPECT_EQ(e.IndexOf(s), 2);
  // Clear frees the list's statements, so c and s must not be used after it. It also resets the
  // line counter and the update mark, which lets one executor be filled again from scratch.
  e.Clear();
  EXPECT_EQ(e.StatementsCount(), 0);
  EXPECT_EQ(e.Line, 0);
  EXPECT_FALSE(e.IsUpdateScript());
}

TEST(UpdaterStatements, AddVetoLeavesListAndLine) {
  TIBSQLExec e;
  // The handler answers through the accept reference and already sees ObjName, so the statement is
  // filled in before the veto is asked for.
  e.OnStatementAdd = [](TStatement* st, bool& accept) { accept = st->ObjName != "REFUSED"; };
  e.Add("CREATE TABLE A (ID INTEGER)", TStatType::stStatement, "A");
  const int line = e.Line;
  // A veto gives the caller nullptr, as an empty text does, so code that uses the result of Add
  // directly relies on there being no refusal.
  EXPECT_EQ(e.Add("CREATE TABLE REFUSED (ID INTEGER)", TStatType::stStatement, "REFUSED"), nullptr);
  EXPECT_EQ(e.StatementsCount(), 1);
  EXPECT_EQ(e.Line, line);
}

TEST(UpdaterStatements, Captions) {
  // The usual caption is the name, a colon and a phrase for the operation. Three rows differ: a
  // field is shown under its owner and reads as an alter even when it is dropped, since dropping a
  // column alters the table; a commit takes the first line of its text; a set shows the bare name.
  struct Case {
    TDbOperation op;
    TDbObject kind;
    const char* name;
    const char* owner;
    const char* text;
    const char* caption;
  } cases[] = {
      {TDbOperation::odbCreate, TDbObject::dboTable, "CLIENTES", "", "x", "CLIENTES: create"},
      {TDbOperation::odbAlter, TDbObject::dboTrigger, "T", "", "x", "T: alter"},
      {TDbOperation::odbDrop, TDbObject::dboIndex, "IX", "", "x", "IX: drop"},
      {TDbOperation::odbEmpty, TDbObject::dboTrigger, "T", "", "x", "T: empty body"},
      {TDbOperation::odbRestore, TDbObject::dboProcedure, "P", "", "x", "P: restore body"},
      {TDbOperation::odbEmptyCreate, TDbObject::dboProcedure, "P", "", "x", "P: create empty"},
      {TDbOperation::odbEmptyDrop, TDbObject::dboTrigger, "T", "", "x", "T: empty before drop"},
      {TDbOperation::odbDescription, TDbObject::dboTable, "A", "", "x", "A: description"},
      {TDbOperation::odbInsert, TDbObject::dboUnknown, "VERSAO", "", "x", "VERSAO: insert"},
      {TDbOperation::odbUpdate, TDbObject::dboUnknown, "V", "", "x", "V: update"},
      {TDbOperation::odbDelete, TDbObject::dboUnknown, "V", "", "x", "V: delete"},
      {TDbOperation::odbDrop, TDbObject::dboField, "NOME", "CLIENTES", "x", "CLIENTES (NOME): alter"},
      {TDbOperation::odbCommit, TDbObject::dboUnknown, "", "", "COMMIT WORK;\r\nsecond", "COMMIT WORK;"},
      {TDbOperation::odbSet, TDbObject::dboUnknown, "X", "", "SET X", "X"},
  };
  TIBSQLExec e;
  for (const Case& c : cases) {
    // The result is used without a null check because each row has a non-empty text and no
    // OnStatementAdd handler is set.
    TStatement* s = e.Add(c.text, TStatType::stStatement, c.name, c.kind, c.op, c.owner);
    EXPECT_EQ(s->Caption(), c.caption) << c.caption;
  }
}

TEST(UpdaterStatements, MissingScriptFileIsReported) {
  TIBSQLExec e;
  std::vector<std::string> errors;
  // Set before the load, because a missing file is reported during the call, through this handler
  // and the error count. LoadFromFile itself is not expected to throw.
  e.OnErrorMessage = [&](void*, const std::string& t) { errors.push_back(t); };
  e.LoadFromFile("/nonexistent/atualiza.sql");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "File not found: /nonexistent/atualiza.sql");
  EXPECT_EQ(e.Errors(), 1);
}

TEST(UpdaterStatements, LoadsAScriptFile) {
  test_support::TempDir dir;
  // The file packs several parsing hazards together: a byte order mark, a comment, a semicolon
  // inside a literal, and a terminator switched to ^ and back. The escape \xBF ends where it
  // should only because S is not a hex digit; a first word starting with A to F would need a split
  // literal.
  const std::string f = dir.Write("v.sql",
                                  "\xEF\xBB\xBFSET SQL DIALECT 3;\r\n/* comment */\r\n"
                                  "insert into versao (svn) values ('a;b');\r\nSET TERM ^ ;\r\n"
                                  "CREATE PROCEDURE P AS BEGIN EXIT; END^\r\nSET TERM ; ^\r\nCOMMIT;\r\n");
  TIBSQLExec e;
  std::vector<std::string> log;
  e.OnLogNextLine = [&](void*, const std::string& t) { log.push_back(t); };
  e.LoadFromFile(f);
  // COMMIT is no statement of its own: every statement is committed as it completes.
  ASSERT_EQ(e.StatementsCount(), 3);
  EXPECT_EQ(e.Statements(0)->Typ, TStatType::stSqlDialect);
  EXPECT_EQ(e.Statements(1)->Typ, TStatType::stInsert);
  // The object name is folded to upper case, as SQL does with unquoted names, while FullText below
  // keeps the spelling of the file.
  EXPECT_EQ(e.Statements(1)->ObjName, "VERSAO");
  // The semicolon between the quotes does not end the statement, and the one that does is not part
  // of FullText.
  EXPECT_EQ(e.Statements(1)->FullText(), "insert into versao (svn) values ('a;b')");
  // A procedure read from a file comes out as stStatement and not stProcedure, so its kind has to
  // be taken from ObjType.
  EXPECT_EQ(e.Statements(2)->Typ, TStatType::stStatement);
  EXPECT_EQ(e.Statements(2)->ObjType, TDbObject::dboProcedure);
  EXPECT_EQ(e.Statements(2)->ObjName, "P");
  // While ^ is the terminator, the semicolons of the body are plain text. Splitting on them would
  // cut the procedure after EXIT.
  EXPECT_EQ(e.Statements(2)->FullText(), "CREATE PROCEDURE P AS BEGIN EXIT; END");
  // SET SQL DIALECT has two effects: it is kept as statement 0 and its value is stored in the
  // server options.
  EXPECT_EQ(e.IBServerOptions().SQLDialect, 3);
  EXPECT_EQ(e.ScriptFileName(), f);
  EXPECT_EQ(e.MsgManager().ErrCount(), 0);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "Loading script...");
  EXPECT_EQ(log[1], "Parse Script: " + f);
  EXPECT_EQ(log[2], "Procedure: P");  // the procedure reader's own line
  EXPECT_EQ(log[3], "Script loaded.");
}

TEST(UpdaterScriptText, TriggerBetweenTables) {
  TIBSQLExec e;
  TStatement* c = e.AddComment("/* Create table... */");
  TStatement* a = e.Add("CREATE TABLE A (ID INTEGER)", TStatType::stStatement, "A", TDbObject::dboTable,
                        TDbOperation::odbCreate);
  TStatement* t = e.Add("CREATE TRIGGER A_BI FOR A\r\nACTIVE BEFORE INSERT POSITION 0 \r\nAS BEGIN END",
                        TStatType::stTrigger, "A_BI", TDbObject::dboTrigger, TDbOperation::odbCreate);
  TStatement* b = e.Add("CREATE TABLE B (ID INTEGER)", TStatType::stStatement, "B", TDbObject::dboTable,
                        TDbOperation::odbCreate);
  EXPECT_EQ(Script(e, true), Golden("script_trigger_between_tables.sql"));
  EXPECT_EQ(c->Line, 0);
  EXPECT_EQ(a->Line, 1);
  EXPECT_EQ(t->Line, 5);
  EXPECT_EQ(b->Line, 11);
}

TEST(UpdaterScriptText, CommitWorkAndClosingBlock) {
  TIBSQLExec e;
  // GenerateCOMMIT is an option of the list and not an argument of GetScript, so it has to be set
  // before the script is built.
  e.IBServerOptions().IBCompareOptions().GenerateCOMMIT = true;
  e.Add("CREATE VIEW V (A)\r\nAS SELECT ID FROM A", TStatType::stStatement, "V", TDbObject::dboView,
        TDbOperation::odbCreate);
  // A disabled statement stays in the list; the golden text fixes what GetScript makes of it.
  e.Add("DROP TABLE X", TStatType::stStatement, "X")->Disabled = true;
  e.Add("COMMENT ON TABLE A IS\r\n'Clientes'", TStatType::stDescription, "A", TDbObject::dboTable,
        TDbOperation::odbDescription);
  e.Add("INSERT INTO A VALUES (1)", TStatType::stInsert, "A", TDbObject::dboUnknown, TDbOperation::odbInsert);
  e.Add("CREATE PROCEDURE P AS BEGIN END", TStatType::stProcedure, "P", TDbObject::dboProcedure,
        TDbOperation::odbCreate);
  EXPECT_EQ(Script(e), Golden("script_commit_work.sql"));
  // The script is appended, never replacing what the list held.
  std::vector<std::string> lines{"header"};
  e.GetScript(lines, false);
  EXPECT_EQ(lines.front(), "header");
}

TEST(UpdaterScriptText, ReconnectAndConnectKeepThePasswordOut) {
  TIBSQLExec e;
  e.ConnectionOptions().DatabaseName = "/d/x.fdb";
  e.ConnectionOptions().UserName = "SYSDBA";
  e.ConnectionOptions().Password = "segredo";
  // UseRECONNECT has not been touched yet, so this call shows the default, a bare RECONNECT. Once
  // it is switched off below, the second call adds a full CONNECT built from the connection
  // options.
  e.AddReConnect();
  ASSERT_EQ(e.StatementsCount(), 1);
  EXPECT_EQ(e.Statements(0)->FullText(), "RECONNECT");
  e.IBServerOptions().IBCompareOptions().UseRECONNECT = false;
  e.AddReConnect();
  ASSERT_EQ(e.StatementsCount(), 2);
  const std::string script = Script(e);
  // Both checks are needed: the first would also pass if the script had no password clause at all,
  // the second proves that the clause is there with the mask in it.
  EXPECT_EQ(script.find("segredo"), std::string::npos);
  EXPECT_NE(script.find("PASSWORD '*******'"), std::string::npos);
  // Reading the statement back keeps the real password of the options.
  e.ParseConnect(e.Statements(1)->FullText());
  EXPECT_EQ(e.ConnectionOptions().Password, "segredo");
  EXPECT_EQ(e.ConnectionOptions().DatabaseName, "/d/x.fdb");
  // By position: the first quoted text after the database is the user.
  e.ParseConnect("CONNECT '/d/y.fdb' PASSWORD 'pw' USER 'ANA'");
  EXPECT_EQ(e.ConnectionOptions().UserName, "pw");
  EXPECT_EQ(e.ConnectionOptions().Password, "ANA");
}
