// The script executor and the connection layer against embedded Firebird
// databases, checked afterwards with isql-fb.
#include <gtest/gtest.h>

#include "fb_test_db.h"
#include "updater/core/executor/internal/sql_connection.h"
#include "updater/core/executor/sql_exec.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

namespace {

// Gives each test a database of its own and an executor wired to it. The test framework makes a
// new fixture object per test, so log and errors start empty, and the callbacks can capture this
// because the object stays in place for the whole test.
struct ExecFixture : ::testing::Test {
  void SetUp() override {
    // The running test's name becomes the file name, which keeps tests from seeing each other's
    // tables.
    db = FirebirdHome().path + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".fdb";
    CreateDatabase(db);
    // The chain is built from the inside out: the path goes into the connection, the connection
    // into its wrapper, the wrapper into the executor.
    sql.Database = db;
    dbc.SetDatabase(&sql);
    exec.SetDBCConnection(&dbc);
    exec.Name = "IBSQLExec1";
    exec.OnLogNextLine = [this](void*, const std::string& t) { log.push_back(t); };
    exec.OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  // Closes the database while the objects it needs are still alive, also after a failed assertion.
  void TearDown() override { dbc.SetConnected(false); }
  std::string db;
  // Declared ahead of dbc and exec, which hold pointers along the chain, so that it is destroyed
  // after them.
  internal::TSQLConnection sql;
  TDBCConnectionDBX dbc;
  TIBSQLExec exec;
  Lines log, errors;
};

}  // namespace

// The second statement names a type that does not exist. The tables on either side of it must
// still be created, and the run as a whole must report failure.
TEST_F(ExecFixture, FailingMiddleStatementDoesNotStopTheRun) {
  exec.Add("CREATE TABLE PRIMEIRA (ID INTEGER)", TStatType::stStatement, "PRIMEIRA", TDbObject::dboTable,
           TDbOperation::odbCreate);
  exec.Add("CREATE TABLE QUEBRADA (ID INTEGR)", TStatType::stStatement, "QUEBRADA", TDbObject::dboTable,
           TDbOperation::odbCreate);
  exec.Add("CREATE TABLE TERCEIRA (ID INTEGER)", TStatType::stStatement, "TERCEIRA", TDbObject::dboTable,
           TDbOperation::odbCreate);
  // Collects value and maximum of each progress report. Three statements run from 0 to a maximum
  // of 2, so the maximum is the last index and not the count.
  std::vector<std::pair<int, int>> progress;
  exec.OnProgressUpdate = [&](void*, int v, int m) { progress.emplace_back(v, m); };
  EXPECT_FALSE(exec.ExecuteScript());
  // A statement is announced before its outcome is known, so the failing one has the same kind of
  // line as the others; its error text goes to the error callback, and the log only gets the count
  // at the end.
  EXPECT_EQ(log, (Lines{"Updating target database...", "< Exec SQL >: PRIMEIRA: create", "< Exec SQL >: QUEBRADA: create",
                        "< Exec SQL >: TERCEIRA: create", "< Script executed: 1 errors... >"}));
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(exec.Statements(1)->ErrMsg, errors[0]);
  EXPECT_EQ(exec.Errors(), 1);
  EXPECT_EQ(progress.front(), std::make_pair(0, 2));
  EXPECT_EQ(progress.back(), std::make_pair(2, 2));
  EXPECT_FALSE(dbc.Connected());  // closed again, as it was before the run
  // A separate isql-fb process looks at the file, so the test sees what was really committed and
  // not what the executor believes.
  const std::string out = Isql(db, "SHOW TABLES;\n");
  EXPECT_NE(out.find("PRIMEIRA"), std::string::npos) << out;
  EXPECT_NE(out.find("TERCEIRA"), std::string::npos) << out;
  EXPECT_EQ(out.find("QUEBRADA"), std::string::npos) << out;
}

TEST_F(ExecFixture, BreakOnErrorSkipsTheRest) {
  // The opposite of the test above, where the default lets the run go on after an error.
  exec.BreakOnError = true;
  exec.Add("CREATE TABLE A (ID INTEGR)", TStatType::stStatement, "A");
  exec.Add("CREATE TABLE B (ID INTEGER)", TStatType::stStatement, "B");
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_NE(std::find(log.begin(), log.end(), "< Break on Error! >"), log.end());
  // The space in front keeps the search from matching a B in the middle of another word.
  EXPECT_EQ(Isql(db, "SHOW TABLES;\n").find(" B"), std::string::npos);
}

TEST_F(ExecFixture, NothingToExecute) {
  // A script without statements counts as success and gets a log line of its own, different from
  // that of a script with nothing left to run.
  EXPECT_TRUE(exec.ExecuteScript());
  EXPECT_EQ(log, (Lines{"Update script is empty."}));
  log.clear();
  exec.AddComment("/* nada */");
  // This changes the executor's character set option, read back below, and leaves no line in the
  // log.
  exec.Add("SET NAMES WIN1252", TStatType::stSetNames, "win1252");
  exec.Add("SET SQL DIALECT 3", TStatType::stSqlDialect);
  // Add returns the stored statement, so it can be disabled afterwards. Table X does not exist:
  // were the statement executed, it would fail, and the empty error list below shows it was not.
  exec.Add("DROP TABLE X", TStatType::stStatement, "X", TDbObject::dboTable, TDbOperation::odbDrop)->Disabled = true;
  EXPECT_TRUE(exec.ExecuteScript());
  EXPECT_EQ(exec.IBServerOptions().DBCharSet(), "WIN1252");
  EXPECT_EQ(log, (Lines{"Updating target database...", "< Skipping statement >: X: drop", "< Script executed succesfully! >"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ExecFixture, NoConnectionAndUnreachableDatabase) {
  // An executor with no connection at all. Its Name is part of the expected message.
  TIBSQLExec alone;
  alone.Name = "IBSQLExec1";
  Lines e;
  alone.OnErrorMessage = [&](void*, const std::string& t) { e.push_back(t); };
  alone.Add("CREATE TABLE A (ID INTEGER)", TStatType::stStatement, "A");
  EXPECT_FALSE(alone.ExecuteScript());
  EXPECT_EQ(e, (Lines{"TIBSQLExec(IBSQLExec1): Connection property not assigned."}));

  internal::TSQLConnection missing;
  // The directory does not exist, so the database cannot be opened.
  missing.Database = FirebirdHome().path + "/nao/existe.fdb";
  TDBCConnectionDBX c;
  c.SetDatabase(&missing);
  Lines reports;
  c.OnErrorMessage = [&](void*, const std::string& t) { reports.push_back(t); };
  // A failed connection is reported through the callback, exactly once, and the state stays
  // disconnected.
  c.SetConnected(true);
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(reports.size(), 1u);
  exec.SetDBCConnection(&c);
  exec.Add("CREATE TABLE A (ID INTEGER)", TStatType::stStatement, "A");
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(errors, (Lines{"Disconnected from database..."}));
  // Back to the fixture's connection, because c is destroyed at the end of this test and the
  // executor must not keep pointing to it.
  exec.SetDBCConnection(&dbc);
}

TEST_F(ExecFixture, DescriptionsAndParameters) {
  exec.Add("CREATE TABLE CLIENTES (NOME VARCHAR(60), FOTO BLOB SUB_TYPE 0)", TStatType::stStatement, "CLIENTES");
  // The 'x' in the SQL only holds the place: the text that reaches the database is the Description
  // set next. Its apostrophe has to be doubled in the written statement and come back single when
  // read.
  TStatement* d = exec.Add("COMMENT ON COLUMN CLIENTES.NOME IS 'x'", TStatType::stDescription, "NOME",
                           TDbObject::dboField, TDbOperation::odbDescription, "CLIENTES");
  d->Description = "Razão social d'oeste";
  exec.Add("INSERT INTO CLIENTES (NOME) VALUES (:NOME)", TStatType::stInsert, "CLIENTES", TDbObject::dboUnknown,
           TDbOperation::odbInsert);
  // The parameter comes by reference and the handler fills in its value; the accented text checks
  // the character set on the way in.
  exec.OnGetParamValue = [](void*, TParam& p) {
    if (p.Name == "NOME") p.Value = QString::fromUtf8("Ação");
  };
  EXPECT_TRUE(exec.ExecuteScript()) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(exec.CommentStatement(d), "COMMENT ON COLUMN CLIENTES.NOME IS 'Razão social d''oeste'");
  const std::string out = Isql(db,
                               "SET LIST ON;\nSELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE "
                               "RDB$RELATION_NAME='CLIENTES' AND RDB$FIELD_NAME='NOME';\nSELECT NOME FROM CLIENTES;\n");
  EXPECT_NE(out.find("Razão social d'oeste"), std::string::npos) << out;
  EXPECT_NE(out.find("Ação"), std::string::npos) << out;
}

TEST_F(ExecFixture, BlobReferencesReadTheBlobFile) {
  test_support::TempDir dir;
  std::string bytes(64, '\0');
  // The alphabet repeated over 64 bytes, so position 26 is an A again and a wrong offset or length
  // gives visibly different bytes.
  for (int i = 0; i < 64; ++i) bytes[i] = static_cast<char>('A' + (i % 26));
  const std::string script = dir.Write("s.sql", "");
  dir.Write("dados.lob", bytes);
  // The script's own path is what a relative blob file name is resolved against, which is why the
  // script file is written too, though empty.
  exec.SetScriptFileName(script);
  exec.Add("CREATE TABLE B (ID INTEGER, DADO BLOB SUB_TYPE 0, OUTRO VARCHAR(10))", TStatType::stStatement, "B");
  exec.Add("SET BLOBFILE 'dados.lob'", TStatType::stSetBlobFile, "dados.lob");
  // The first name reads as two hexadecimal numbers, offset 1A = 26 and length 10 = 16, so it
  // takes bytes 26 to 41, the letters A to P. The second ends in Z, which is no hexadecimal digit,
  // so it is an ordinary parameter and goes to the callback.
  exec.Add("INSERT INTO B (ID, DADO, OUTRO) VALUES (1, :H0000001A_00000010, :H0000001A_0000001Z)", TStatType::stInsert,
           "B", TDbObject::dboUnknown, TDbOperation::odbInsert);
  Lines asked;
  exec.OnGetParamValue = [&](void*, TParam& p) {
    asked.push_back(p.Name);
    p.Value = QStringLiteral("outro");
  };
  EXPECT_TRUE(exec.ExecuteScript()) << (errors.empty() ? "" : errors[0]);
  // Only the ordinary parameter was asked for; the blob reference was answered from the file.
  EXPECT_EQ(asked, (Lines{"H0000001A_0000001Z"}));
  EXPECT_EQ(exec.BlobFileName(), dir.path + "/dados.lob");
  // The run closed the connection when it ended, so it is opened again for reading the bytes back.
  dbc.SetConnected(true);
  QSqlQuery q(sql.Db());
  ASSERT_TRUE(q.exec("SELECT DADO, OUTRO FROM B"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toByteArray().toStdString(), bytes.substr(26, 16));
  EXPECT_EQ(q.value(1).toString().toStdString(), "outro");
}

// What the engine refuses only at commit: each is an error of its statement,
// the statements around it still run, and nothing of it reaches the database.
TEST_F(ExecFixture, ErrorsReportedAtCommitAreErrorsOfTheStatement) {
  // The rows make each statement below fail: existing rows have no value for a new NOT NULL
  // column, A holds 1 twice, which a unique index refuses, and P holds 9, which has no row in PAI.
  Isql(db, "CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY);\n"
           "CREATE TABLE T (A INTEGER, P INTEGER);\nCOMMIT;\n"
           "INSERT INTO PAI VALUES (1);\nINSERT INTO T VALUES (1, 1);\nINSERT INTO T VALUES (1, 9);\nCOMMIT;\n");
  struct Case {
    const char* statement;
    const char* engineText;  // a piece of the engine's message
    const char* absent;      // what isql-fb -x must not show afterwards
  };
  const Case cases[] = {
      {"ALTER TABLE T ADD C INTEGER NOT NULL", "NOT NULL", "C INTEGER NOT NULL"},
      {"CREATE UNIQUE INDEX UX_T_A ON T (A)", "duplicate value", "UX_T_A"},
      {"ALTER TABLE T ADD CONSTRAINT FK_T_PAI FOREIGN KEY (P) REFERENCES PAI (ID)", "FOREIGN KEY", "FK_T_PAI"},
  };
  for (const Case& c : cases) exec.Add(c.statement, TStatType::stStatement, "T", TDbObject::dboTable, TDbOperation::odbAlter);
  // A valid statement after three failures shows that each failed transaction was ended and the
  // next could begin.
  exec.Add("CREATE TABLE DEPOIS (ID INTEGER)", TStatType::stStatement, "DEPOIS", TDbObject::dboTable,
           TDbOperation::odbCreate);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors(), 3);
  // Fatal, as the loop reads three elements. Errors arrive in statement order, so each is matched
  // with the case of the same index.
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(errors[i].find(cases[i].engineText), std::string::npos) << errors[i];
  const std::string x = IsqlExtractText(db);
  for (const Case& c : cases) EXPECT_EQ(x.find(c.absent), std::string::npos) << c.statement << "\n" << x;
  EXPECT_NE(x.find("CREATE TABLE DEPOIS"), std::string::npos) << x;
  // No transaction was left open behind the errors: the table can still be dropped.
  const std::string out = Isql(db, "DROP TABLE T;\nCOMMIT;\nSHOW TABLES;\n");
  EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
}

TEST_F(ExecFixture, AStopRequestEndsTheScriptBeforeTheNextStatement) {
  int asked = 0;
  // The first question is answered no and the second yes, so one statement runs and the next is
  // never started. What was done before the stop stays in the database, and the run still returns
  // false.
  exec.StopRequested = [&] { return ++asked > 1; };
  exec.Add("CREATE TABLE PRIMEIRA (ID INTEGER)", TStatType::stStatement, "PRIMEIRA", TDbObject::dboTable,
           TDbOperation::odbCreate);
  exec.Add("CREATE TABLE NUNCA (ID INTEGER)", TStatType::stStatement, "NUNCA", TDbObject::dboTable,
           TDbOperation::odbCreate);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_NE(std::find(log.begin(), log.end(), "< Script stopped >"), log.end());
  const std::string out = Isql(db, "SHOW TABLES;\n");
  EXPECT_NE(out.find("PRIMEIRA"), std::string::npos) << out;
  EXPECT_EQ(out.find("NUNCA"), std::string::npos) << out;
}

// A dialect 1 database: every update statement runs in its own dialect, where
// DATE holds a time too and double quotes close a text.
TEST(ExecDialect, UpdateStatementsRunInTheDatabasesOwnDialect) {
  const std::string db = FirebirdHome().path + "/dialect1.fdb";
  std::remove(db.c_str());
  const std::string in = FirebirdHome().path + "/dialect1.sql";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // isql-fb reads it. The dialect is set before CREATE DATABASE because the new database takes it
  // over.
  std::ofstream(in) << "SET SQL DIALECT 1;\nCREATE DATABASE '" << db << "' USER 'SYSDBA';\n";
  // Without the database nothing below has a meaning, so a failure here ends the test.
  ASSERT_EQ(test_support::RunShell("isql-fb -q -i '" + in + "'").status, 0);
  internal::TSQLConnection sql;
  sql.Database = db;
  TDBCConnectionDBX dbc;
  dbc.SetDatabase(&sql);
  TIBSQLExec exec;
  exec.SetDBCConnection(&dbc);
  Lines errors;
  exec.OnErrorMessage = [&](void*, const std::string& t) { errors.push_back(t); };
  exec.Add("CREATE TABLE T1 (D DATE, S VARCHAR(10))", TStatType::stStatement, "T1", TDbObject::dboTable,
           TDbOperation::odbCreate);
  // Both values depend on the dialect: in dialect 3 a DATE has no time part and "dialeto" in
  // double quotes would be read as a column name.
  exec.Add("INSERT INTO T1 (D, S) VALUES ('25.11.2020 14:30:05', \"dialeto\")", TStatType::stInsert, "T1",
           TDbObject::dboTable, TDbOperation::odbInsert);
  EXPECT_TRUE(exec.ExecuteScript()) << ::testing::PrintToString(errors);
  dbc.SetConnected(false);
  // The stored type of the column is read from the system tables through its underlying field, and
  // the T= and S= labels make the values easy to find in isql's output.
  const std::string out = Isql(db, "SELECT 'T=' || RDB$FIELD_TYPE FROM RDB$FIELDS F JOIN RDB$RELATION_FIELDS R\n"
                                   "  ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME WHERE R.RDB$FIELD_NAME = 'D';\n"
                                   "SELECT 'S=' || S FROM T1;\n");
  EXPECT_NE(out.find("T=35"), std::string::npos) << out;  // DATE of dialect 1: a timestamp
  EXPECT_NE(out.find("S=dialeto"), std::string::npos) << out;
}
