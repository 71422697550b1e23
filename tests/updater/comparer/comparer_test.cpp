// The comparer against embedded databases: a customer's database lacking
// columns, tables, indices, keys, domains, generators, views, procedures,
// triggers, exceptions and grants is brought up to the reference by the
// script it writes; isql-fb's own extraction of both, ordered, is the oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "drift_cases.h"
#include "fb_test_db.h"
#include "updater/core/comparer/db_comparer.h"
#include "updater/core/executor/internal/sql_connection.h"
#include "updater/core/executor/sql_exec.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

namespace {

// isql-fb -x of a database, its lines ordered, without the lines that name the file.
Lines IsqlExtract(const std::string& db) {
  // The returned home is not used here. The call stands before the extraction so that its set-up
  // work comes first, even for a caller that has built no database through MakeDb.
  FirebirdHome();
  Lines l;
  std::istringstream in(IsqlExtractText(db));
  std::string line;
  while (std::getline(in, line)) {
    // The two databases lie at different paths, so a line naming the file would differ every time.
    // The whole line is dropped, and whatever else isql-fb writes on it escapes the comparison.
    // Blank lines carry nothing and go too.
    if (line.find(db) != std::string::npos || line.empty()) continue;
    l.push_back(line);
  }
  // Sorting makes the comparison independent of the order in which objects were created, and
  // Differences needs sorted input. The price is that two extractions holding the same lines in
  // another order count as equal. Repeated lines are kept.
  std::sort(l.begin(), l.end());
  return l;
}

// The lines one extraction has and the other lacks, for a readable failure.
Lines Differences(const Lines& a, const Lines& b) {
  Lines d;
  // Both inputs must already be sorted, as IsqlExtract returns them, or the result is meaningless.
  // Repeats count: a line found twice in one and once in the other is reported once. The result
  // does not tell which side a line came from, and an empty one means equal extractions.
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
  return d;
}

// Builds a new database from a DDL script and returns its path. The name becomes the file name in
// the one Firebird home, so two databases alive in the same test need different names: a second
// call with the same name deletes the first file.
std::string MakeDb(const std::string& name, const std::string& ddl) {
  const std::string path = FirebirdHome().path + "/" + name + ".fdb";
  // A file left by an earlier run would otherwise still hold the old structure. Removing a path
  // that does not exist is not an error.
  std::filesystem::remove(path);
  CreateDatabase(path);
  int rc = 0;
  const std::string out = Isql(path, ddl, &rc);
  // isql-fb reports a rejected statement in its output, so the text is searched for the message
  // and shown in full on failure. It is an EXPECT because the fatal ASSERT macros need a function
  // returning void, and this one returns the path. The test therefore goes on with whatever was
  // created.
  EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
  return path;
}

// One comparison of a customer's database against a reference, the script run
// on the customer's database when `run`.
struct Compare {
  // The customer's database comes first and the reference second, while the case tables below list
  // the reference first: swapping them would compare in the opposite direction. Construction
  // extracts both databases, compares them and sorts the resulting script into lists, but executes
  // nothing. That waits for Run.
  Compare(const std::string& customer, const std::string& reference, bool allowDrops = true) {
    target.Database = customer;
    master.Database = reference;
    dbcT.SetDatabase(&target);
    dbcM.SetDatabase(&master);
    // The script executor gets the customer's connection, so the generated statements change the
    // customer's database and not the reference.
    exec.SetDBCConnection(&dbcT);
    // The callbacks capture this object's address, so a Compare must stay where it was built and
    // must not be copied or moved. Errors of the executor and of the comparer end up in the same
    // list.
    exec.OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
    cmp.DatabaseType = TDatabaseType::dbInterBase;
    cmp.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    cmp.SetSQLExec(&exec);
    cmp.DBCMaster = &dbcM;
    cmp.DBCTarget = &dbcT;
    cmp.AllowDrops = allowDrops;
    cmp.OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
    cmp.OnLogNextLine = [this](void*, const std::string& t) { log.push_back(t); };
    // A failed extraction is recorded with the gathered errors, but the constructor still goes on
    // to compare, since a fatal assertion cannot be used in a constructor.
    EXPECT_TRUE(cmp.ExtractDatabases()) << ::testing::PrintToString(errors);
    cmp.CompareDatabases();
    // Comments are separated from executable statements so that tests can match the statements
    // exactly, in order, without depending on the remarks between them. The lists are filled once,
    // here. A test that calls CompareDatabases again must read the statements from exec, because
    // these lists still hold the first pass.
    for (int i = 0; i < exec.StatementsCount(); ++i)
      (exec.Statements(i)->Typ != TStatType::stComment ? statements : comments).push_back(exec.Statements(i)->FullText());
  }
  // Executes the script and then closes both connections, also when the script failed, so that the
  // isql-fb calls that follow work on databases this object no longer holds open. The result is
  // that of the script alone; the messages are in errors.
  bool Run() {
    const bool ok = exec.ExecuteScript();
    dbcT.SetConnected(false);
    dbcM.SetConnected(false);
    return ok;
  }
  // The order of these members matters. They are destroyed from the last to the first, so the
  // comparer and the executor go before the connections they point to.
  internal::TSQLConnection target, master;
  TDBCConnectionDBX dbcT, dbcM;
  TIBSQLExec exec;
  TDBComparer cmp;
  Lines statements, comments, errors, log;
  // Looks for a part of a comment, so a test can name the telling words and leave out the rest of
  // the line.
  bool Commented(const std::string& part) const {
    return std::any_of(comments.begin(), comments.end(), [&](const std::string& c) { return c.find(part) != std::string::npos; });
  }
};

// The statements a script holds even when there is nothing to change. A script equal to this list
// therefore means that no difference was found, and the expected scripts below are this list
// followed by the statements of the case.
const Lines kHeader = {"SET NAMES UTF8", "SET SQL DIALECT 3", "SET AUTODDL ON"};

// The quoted names in mixed or lower case, such as "gen minusc", "Itens" and "Desc", must stay
// quoted in the script or Firebird would fold them to upper case. V_CLIENTES2 reads V_CLIENTES,
// which makes creation order matter. SET TERM lets isql-fb take the semicolons inside the
// procedure and trigger bodies as part of one statement.
const char* kReference = R"(
CREATE DOMAIN DM_VALOR AS NUMERIC(15,2) DEFAULT 0 NOT NULL;
CREATE DOMAIN DM_NOME AS VARCHAR(80);
CREATE EXCEPTION E_RECUSA 'Recusado';
CREATE GENERATOR GEN_CLIENTES;
CREATE GENERATOR "gen minusc";
CREATE TABLE CLIENTES (COD INTEGER NOT NULL, NOME DM_NOME, CIDADE VARCHAR(40), UF CHAR(2) DEFAULT 'SP', LIMITE DM_VALOR,
  CONSTRAINT PK_CLIENTES PRIMARY KEY (COD));
CREATE TABLE PEDIDOS (NUM INTEGER NOT NULL, COD_CLI INTEGER NOT NULL, TOTAL NUMERIC(15,2), OBS VARCHAR(200),
  CONSTRAINT PK_PEDIDOS PRIMARY KEY (NUM),
  CONSTRAINT FK_PEDIDOS_CLI FOREIGN KEY (COD_CLI) REFERENCES CLIENTES (COD) ON DELETE CASCADE);
CREATE TABLE "Itens" (ID BIGINT NOT NULL, "Desc" VARCHAR(30), CONSTRAINT PK_ITENS PRIMARY KEY (ID));
ALTER TABLE CLIENTES ADD CONSTRAINT UQ_CLIENTES_NOME UNIQUE (NOME);
ALTER TABLE PEDIDOS ADD CONSTRAINT CK_TOTAL CHECK (TOTAL >= 0);
CREATE INDEX IX_CLIENTES_CIDADE ON CLIENTES (CIDADE);
CREATE DESCENDING INDEX IX_PEDIDOS_TOTAL ON PEDIDOS (TOTAL);
CREATE VIEW V_CLIENTES (COD, NOME) AS SELECT COD, NOME FROM CLIENTES;
CREATE VIEW V_CLIENTES2 (COD) AS SELECT COD FROM V_CLIENTES;
SET TERM ^ ;
CREATE PROCEDURE P_TOTAL (N INTEGER) RETURNS (T NUMERIC(15,2)) AS
BEGIN
  SELECT TOTAL FROM PEDIDOS WHERE NUM = :N INTO :T;
  IF (T IS NULL) THEN EXCEPTION E_RECUSA;
  SUSPEND;
END^
CREATE TRIGGER CLIENTES_BI FOR CLIENTES ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.COD IS NULL) THEN NEW.COD = GEN_ID(GEN_CLIENTES, 1);
END^
SET TERM ; ^
CREATE ROLE R_CAIXA;
GRANT SELECT ON CLIENTES TO R_CAIXA;
GRANT UPDATE (NOME, CIDADE) ON CLIENTES TO PUBLIC;
GRANT ALL ON PEDIDOS TO R_CAIXA;
GRANT EXECUTE ON PROCEDURE P_TOTAL TO PUBLIC;
COMMIT;
)";

// An older structure: columns, a table, keys, indices, a domain, generators,
// a view, a procedure, a trigger, an exception, a role and grants missing, one
// column of another type and nullability, and objects the reference dropped.
const char* kCustomer = R"(
CREATE DOMAIN DM_NOME AS VARCHAR(60);
CREATE DOMAIN DM_VELHO AS INTEGER;
CREATE GENERATOR GEN_VELHO;
CREATE TABLE CLIENTES (COD INTEGER NOT NULL, NOME DM_NOME, CIDADE VARCHAR(20), FAX VARCHAR(20),
  CONSTRAINT PK_CLIENTES PRIMARY KEY (COD));
CREATE TABLE PEDIDOS (NUM INTEGER NOT NULL, COD_CLI INTEGER, TOTAL NUMERIC(15,2),
  CONSTRAINT PK_PEDIDOS PRIMARY KEY (NUM));
CREATE TABLE ANTIGA (X INTEGER);
CREATE INDEX IX_ANTIGO ON PEDIDOS (TOTAL);
CREATE VIEW V_VELHA (NUM) AS SELECT NUM FROM PEDIDOS;
COMMIT;
)";

}  // namespace

// Both databases are built separately from the same script, so this checks that nothing particular
// to one file is taken for a difference.
TEST(Comparer, IdenticalDatabasesGiveOnlyTheHeader) {
  const std::string a = MakeDb("same_a", kReference), b = MakeDb("same_b", kReference);
  Compare c(a, b);
  EXPECT_EQ(c.statements, kHeader);
  EXPECT_TRUE(c.errors.empty()) << ::testing::PrintToString(c.errors);
}

TEST(Comparer, BringsTheCustomerUpToTheReferenceAsIsqlExtractsIt) {
  const std::string ref = MakeDb("ref", kReference), cust = MakeDb("cust", kCustomer);
  {
    // The inner block ends this comparison, with its connections, before isql-fb reads the files
    // and before the second comparison opens them.
    Compare c(cust, ref);
    ASSERT_TRUE(c.Run()) << ::testing::PrintToString(c.errors) << ::testing::PrintToString(c.statements);
    EXPECT_TRUE(c.errors.empty()) << ::testing::PrintToString(c.errors);
    // Objects found in the customer's database alone are dropped because allowDrops is true by
    // default, and each drop is expected as an exact line in the log.
    for (const char* dropped : {"Drop table: ANTIGA", "Drop column: CLIENTES.FAX", "Drop generator: GEN_VELHO",
                                "Drop view: V_VELHA"})
      EXPECT_NE(std::find(c.log.begin(), c.log.end(), dropped), c.log.end()) << dropped;
  }
  // Equal extractions show that the script had the intended effect, whatever statements it used to
  // get there.
  EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{});
  // A second comparison must come back empty. A statement left over here would be repeated on each
  // later update, even though isql-fb sees no difference.
  Compare again(cust, ref);
  EXPECT_EQ(again.statements, kHeader) << ::testing::PrintToString(again.statements);
}

// The third argument turns drops off. The script is only inspected, never run, so the customer's
// database keeps its old structure.
TEST(Comparer, WithoutABackupNothingTheReferenceLacksIsDropped) {
  const std::string ref = MakeDb("ref_nb", kReference), cust = MakeDb("cust_nb", kCustomer);
  Compare c(cust, ref, false);
  // The column drop is searched for with and without quotes, so the check does not depend on how
  // the script writes the name FAX.
  for (const std::string& s : c.statements) {
    EXPECT_EQ(s.find("DROP TABLE"), std::string::npos) << s;
    EXPECT_EQ(s.find(" DROP \"FAX\""), std::string::npos) << s;
    EXPECT_EQ(s.find(" DROP FAX"), std::string::npos) << s;
  }
  // Keeping the table must also leave a trace in the log, so a silent omission would fail here.
  EXPECT_NE(std::find(c.log.begin(), c.log.end(), "Table kept (no backup): ANTIGA"), c.log.end());
}

// The statement each single difference gives, executed on the customer's database.
TEST(Comparer, StatementTextsOfEachDifference) {
  // The statements are those expected after the header, in order. An empty script on either side
  // stands for a database without objects, so the case tests a plain creation or a plain drop.
  struct Case {
    const char* reference;
    const char* customer;
    Lines statements;
  } cases[] = {
      {"CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(20));", "CREATE TABLE T (A INTEGER, B VARCHAR(10));",
       {"ALTER TABLE T ALTER COLUMN A SET NOT NULL", "ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(20)"}},
      {"CREATE TABLE T (A INTEGER);", "CREATE TABLE T (A INTEGER NOT NULL);", {"ALTER TABLE T ALTER COLUMN A DROP NOT NULL"}},
      {"CREATE TABLE T (A INTEGER DEFAULT 5);", "CREATE TABLE T (A INTEGER);", {"ALTER TABLE T ALTER COLUMN A SET DEFAULT 5"}},
      {"CREATE DOMAIN D AS BIGINT NOT NULL;", "CREATE DOMAIN D AS INTEGER;",
       {"ALTER DOMAIN D TYPE BIGINT", "ALTER DOMAIN D SET NOT NULL"}},
      {"CREATE GENERATOR \"g x\";", "", {"CREATE GENERATOR \"g x\""}},
      {"", "CREATE GENERATOR G;", {"DROP GENERATOR G"}},
      {"CREATE TABLE T (A INTEGER NOT NULL, \"b\" INTEGER);", "",
       {"CREATE TABLE T(A INTEGER NOT NULL,\r\n\"b\" INTEGER)"}},
      {"CREATE TABLE T (A INTEGER); CREATE INDEX I ON T (A);", "CREATE TABLE T (A INTEGER);",
       {"CREATE INDEX I ON T(A)"}},
      {"CREATE TABLE T (A INTEGER);", "CREATE TABLE T (A INTEGER); CREATE INDEX I ON T (A);", {"DROP INDEX I"}},
      {"CREATE TABLE T (A INTEGER); CREATE INDEX I ON T (A); ALTER INDEX I INACTIVE;",
       "CREATE TABLE T (A INTEGER); CREATE INDEX I ON T (A);", {"ALTER INDEX I INACTIVE"}},
      {"CREATE TABLE T (A INTEGER); CREATE INDEX I ON T (A);",
       "CREATE TABLE T (A INTEGER); CREATE INDEX I ON T (A); ALTER INDEX I INACTIVE;", {"ALTER INDEX I ACTIVE"}},
      {"CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK PRIMARY KEY (A));", "CREATE TABLE T (A INTEGER NOT NULL);",
       {"ALTER TABLE T ADD CONSTRAINT PK PRIMARY KEY (A)"}},
      {"CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT U UNIQUE (A));",
       "CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT U2 UNIQUE (A));",
       {"ALTER TABLE T DROP CONSTRAINT U2", "ALTER TABLE T ADD CONSTRAINT U UNIQUE (A)"}},
      {"CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER);", "CREATE TABLE T (A INTEGER, C INTEGER);",
       {"ALTER TABLE T ADD B INTEGER", "ALTER TABLE T ALTER COLUMN A POSITION 1", "ALTER TABLE T ALTER COLUMN B POSITION 2",
        "ALTER TABLE T ALTER COLUMN C POSITION 3"}},
      {"CREATE EXCEPTION E 'novo';", "CREATE EXCEPTION E 'velho';", {"ALTER EXCEPTION E 'novo'"}},
      {"CREATE GLOBAL TEMPORARY TABLE T (A INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A)) ON COMMIT DELETE ROWS;",
       "CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));",
       {"DROP TABLE T", "CREATE GLOBAL TEMPORARY TABLE T(A INTEGER NOT NULL)\r\n ON COMMIT DELETE ROWS",
        "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)"}},
      {"DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';", "",
       {"DECLARE EXTERNAL FUNCTION F\r\nINTEGER\r\nRETURNS INTEGER BY VALUE\r\nENTRY_POINT 'f' MODULE_NAME 'm'"}},
      {"", "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';",
       {"DROP EXTERNAL FUNCTION F"}},
  };
  // The number goes into both file names, giving case_r0 and case_c0 for the first case, then
  // case_r1 and case_c1, so no case reuses the files of another.
  int i = 0;
  for (const Case& c : cases) {
    const std::string ref = MakeDb("case_r" + std::to_string(i), c.reference);
    const std::string cust = MakeDb("case_c" + std::to_string(i), c.customer);
    ++i;
    Compare cmp(cust, ref);
    Lines want = kHeader;
    // The first case thus expects five statements: three of the header, then SET NOT NULL for A
    // and the new type for B. Order counts. Where B is added to a table holding A and C, it lands
    // last, so three POSITION statements must follow to give A, B, C.
    want.insert(want.end(), c.statements.begin(), c.statements.end());
    EXPECT_EQ(cmp.statements, want) << c.reference;
    // Matching text is not enough: the statements must also be accepted by Firebird and leave the
    // same structure as the reference, which the next check reads back.
    EXPECT_TRUE(cmp.Run()) << c.reference << ::testing::PrintToString(cmp.errors);
    EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{}) << c.reference;
  }
}

// A column dropped, a domain's type changed, an exception and a table dropped:
// the views on them are dropped and created again, the procedures and
// triggers that use them emptied and given the reference's bodies back, the
// grants on a re-created view granted again, and the rows kept.
TEST(Comparer, WhatUsesADroppedOrChangedObjectIsEmptiedOrDroppedFirstAndComesBack) {
  // Compared with the customer's script below, column B is gone from T, DM_COD has grown from
  // INTEGER to BIGINT, and D is wider and has a default. V reads C, whose domain changes, and V2
  // reads V, so both views stand in the way and have to be dropped in dependency order.
  const char* reference = R"(
CREATE DOMAIN DM_COD AS BIGINT;
CREATE TABLE T (A INTEGER NOT NULL, C DM_COD, D VARCHAR(40) DEFAULT 'n', CONSTRAINT PK_T PRIMARY KEY (A));
CREATE VIEW V (A, C) AS SELECT A, C FROM T;
CREATE VIEW V2 (A) AS SELECT A FROM V;
SET TERM ^ ;
CREATE PROCEDURE P RETURNS (X INTEGER) AS BEGIN FOR SELECT A FROM T INTO :X DO SUSPEND; END^
CREATE PROCEDURE P_USA RETURNS (X INTEGER) AS BEGIN FOR SELECT X FROM P INTO :X DO SUSPEND; END^
CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.A = COALESCE(NEW.A, 0); END^
SET TERM ; ^
GRANT SELECT ON V TO PUBLIC;
COMMIT;
)";
  // Each old object here is held by another: DM_VELHO by column B, B by the view VB, the procedure
  // P and the trigger T_BI, VELHA by P_VELHA, and E_VELHA by T_BI. Dropping them in the wrong
  // order would be refused. The inserted row passes the trigger because its B is 'b', not the
  // empty text that raises the exception.
  const char* customer = R"(
CREATE DOMAIN DM_COD AS INTEGER;
CREATE DOMAIN DM_VELHO AS VARCHAR(10);
CREATE EXCEPTION E_VELHA 'velha';
CREATE TABLE VELHA (X INTEGER);
CREATE TABLE T (A INTEGER NOT NULL, B DM_VELHO, C DM_COD, D VARCHAR(20), CONSTRAINT PK_T PRIMARY KEY (A));
CREATE VIEW V (A, C) AS SELECT A, C FROM T;
CREATE VIEW V2 (A) AS SELECT A FROM V;
CREATE VIEW VB (B) AS SELECT B FROM T;
SET TERM ^ ;
CREATE PROCEDURE P RETURNS (X INTEGER) AS BEGIN FOR SELECT A FROM T WHERE B IS NOT NULL INTO :X DO SUSPEND; END^
CREATE PROCEDURE P_USA RETURNS (X INTEGER) AS BEGIN FOR SELECT X FROM P INTO :X DO SUSPEND; END^
CREATE PROCEDURE P_VELHA AS DECLARE I INTEGER; BEGIN SELECT COUNT(*) FROM VELHA INTO :I; END^
CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN IF (NEW.B = '') THEN EXCEPTION E_VELHA; NEW.A = COALESCE(NEW.A, 0); END^
SET TERM ; ^
GRANT SELECT ON V TO PUBLIC;
COMMIT;
INSERT INTO T (A, B, C, D) VALUES (1, 'b', 7, 'dado');
COMMIT;
)";
  const std::string ref = MakeDb("dep_ref", reference), cust = MakeDb("dep_cust", customer);
  {
    Compare c(cust, ref);
    // An ASSERT, since the checks that follow say nothing useful about a database whose script
    // stopped halfway.
    ASSERT_TRUE(c.Run()) << ::testing::PrintToString(c.errors) << ::testing::PrintToString(c.statements);
    // V appears among the drops although the reference has it too: it is removed to free column C
    // and created again later. The other names exist in the customer's database alone.
    for (const char* dropped : {"Drop column: T.B", "Drop table: VELHA", "Drop view: VB", "Drop view: V",
                                "Drop procedure: P_VELHA", "Drop exception: E_VELHA", "Drop domain: DM_VELHO"})
      EXPECT_NE(std::find(c.log.begin(), c.log.end(), dropped), c.log.end()) << dropped;
    // T_BI exists on both sides, so it is not dropped. Its body is emptied first, which releases B
    // and E_VELHA before they are removed.
    EXPECT_TRUE(c.Commented("Empty: T_BI"));
  }
  EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{});
  // The row inserted before the update must still be there, with 7 kept through the change of C to
  // BIGINT and 'dado' through the widening of D from 20 to 40 characters.
  const std::string rows = Isql(cust, "SET LIST ON;\nSELECT A, C, D FROM T;\n");
  EXPECT_NE(rows.find("dado"), std::string::npos) << rows;
  EXPECT_NE(rows.find("7"), std::string::npos) << rows;
  Compare again(cust, ref);
  EXPECT_EQ(again.statements, kHeader) << ::testing::PrintToString(again.statements);
}

// Each change of a column or domain: the Firebird 3 statement it gives, or,
// for a change that would lose data or that Firebird 3 cannot make, only a
// comment in the script; run on the customer's database every time.
TEST(Comparer, FieldAndDomainAlterations) {
  // The statements and the comment are checked separately. A refused change has an empty statement
  // list and a comment giving the reason, while a null comment means that the remarks of that case
  // are not checked.
  struct Case {
    const char* reference;
    const char* customer;
    Lines statements;      // after the header
    const char* comment;   // a comment the script must hold, or null
  } cases[] = {
      {"CREATE TABLE T (A BIGINT);", "CREATE TABLE T (A INTEGER);", {"ALTER TABLE T ALTER COLUMN A TYPE BIGINT"}, nullptr},
      {"CREATE TABLE T (A INTEGER);", "CREATE TABLE T (A BIGINT);", {}, "Cannot perform safe conversion of T.A datatype from BIGINT to INTEGER"},
      {"CREATE TABLE T (A VARCHAR(60));", "CREATE TABLE T (A VARCHAR(20));", {"ALTER TABLE T ALTER COLUMN A TYPE VARCHAR(60)"}, nullptr},
      {"CREATE TABLE T (A VARCHAR(20));", "CREATE TABLE T (A VARCHAR(60));", {}, "Cannot perform safe conversion of T.A datatype from VARCHAR(60) to VARCHAR(20)"},
      {"CREATE TABLE T (A TIMESTAMP);", "CREATE TABLE T (A DOUBLE PRECISION);", {}, "has no Firebird 3 form"},
      {"CREATE TABLE T (A BLOB SUB_TYPE 1);", "CREATE TABLE T (A BLOB SUB_TYPE 0);", {}, "Blob SUB_TYPE 0 -> 1"},
      {"CREATE TABLE T (A INTEGER DEFAULT 1);", "CREATE TABLE T (A INTEGER DEFAULT 2);", {"ALTER TABLE T ALTER COLUMN A SET DEFAULT 1"}, nullptr},
      {"CREATE TABLE T (A INTEGER);", "CREATE TABLE T (A INTEGER DEFAULT 2);", {"ALTER TABLE T ALTER COLUMN A DROP DEFAULT"}, nullptr},
      {"CREATE TABLE T (A INTEGER NOT NULL);", "CREATE TABLE T (A INTEGER);", {"ALTER TABLE T ALTER COLUMN A SET NOT NULL"}, "Alter Field (Null / Not Null)..."},
      {"CREATE DOMAIN D1 AS INTEGER; CREATE DOMAIN D2 AS BIGINT; CREATE TABLE T (A D2);",
       "CREATE DOMAIN D1 AS INTEGER; CREATE DOMAIN D2 AS BIGINT; CREATE TABLE T (A D1);", {"ALTER TABLE T ALTER COLUMN A TYPE D2"}, nullptr},
      {"CREATE DOMAIN D1 AS VARCHAR(30); CREATE TABLE T (A D1);", "CREATE DOMAIN D1 AS VARCHAR(30); CREATE TABLE T (A VARCHAR(10));",
       {"ALTER TABLE T ALTER COLUMN A TYPE D1"}, nullptr},
      {"CREATE DOMAIN D1 AS VARCHAR(5); CREATE TABLE T (A D1);", "CREATE DOMAIN D1 AS VARCHAR(5); CREATE TABLE T (A VARCHAR(10));",
       {}, "DataType conversion not supported: "},
      {"CREATE TABLE T (A INTEGER, B COMPUTED BY (A * 2));", "CREATE TABLE T (A INTEGER, B COMPUTED BY (A * 3));",
       {"ALTER TABLE T DROP B", "ALTER TABLE T ADD B COMPUTED BY (A * 2)"}, "Alter Field (Computed)..."},
      {"CREATE DOMAIN X AS VARCHAR(40);", "CREATE DOMAIN X AS VARCHAR(20);", {"ALTER DOMAIN X TYPE VARCHAR(40)"}, nullptr},
      {"CREATE DOMAIN X AS VARCHAR(20);", "CREATE DOMAIN X AS VARCHAR(40);", {}, "String-length truncation not supported:"},
      {"CREATE DOMAIN X AS INTEGER DEFAULT 3;", "CREATE DOMAIN X AS INTEGER;", {"ALTER DOMAIN X SET DEFAULT 3"}, nullptr},
      {"CREATE DOMAIN X AS INTEGER CHECK (VALUE > 0);", "CREATE DOMAIN X AS INTEGER;", {"ALTER DOMAIN X ADD CHECK (VALUE > 0)"}, "Check(...)"},
      {"CREATE DOMAIN X AS INTEGER;", "CREATE DOMAIN X AS INTEGER CHECK (VALUE > 0);", {"ALTER DOMAIN X DROP CONSTRAINT"}, "Check(...)"},
      {"CREATE DOMAIN X AS INTEGER CHECK (VALUE > 1);", "CREATE DOMAIN X AS INTEGER CHECK (VALUE > 0);",
       {"ALTER DOMAIN X DROP CONSTRAINT", "ALTER DOMAIN X ADD CHECK (VALUE > 1)"}, nullptr},
      {"CREATE DOMAIN X AS INTEGER NOT NULL;", "CREATE DOMAIN X AS INTEGER;", {"ALTER DOMAIN X SET NOT NULL"}, nullptr},
      {"CREATE DOMAIN X AS INTEGER;", "CREATE DOMAIN X AS BIGINT;", {}, "Cannot perform safe conversion of domain X"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string ref = MakeDb("alt_r" + std::to_string(i), c.reference);
    const std::string cust = MakeDb("alt_c" + std::to_string(i), c.customer);
    ++i;
    Compare cmp(cust, ref);
    Lines want = kHeader;
    want.insert(want.end(), c.statements.begin(), c.statements.end());
    EXPECT_EQ(cmp.statements, want) << c.reference;
    if (c.comment) {
      EXPECT_TRUE(cmp.Commented(c.comment)) << c.reference << ::testing::PrintToString(cmp.comments);
    }
    // Run in the refused cases too, where the script is just the header and comments: it must
    // still execute without error.
    EXPECT_TRUE(cmp.Run()) << c.reference << ::testing::PrintToString(cmp.errors);
    // The extractions can only match when the change was really made. With BIGINT to INTEGER the
    // list is empty and T.A stays BIGINT, so comparing would fail by design. Scripts whose
    // comments say "not supported" or "WARNING" are left out in the same way.
    if (!c.statements.empty() && !cmp.Commented("not supported") && !cmp.Commented("WARNING")) {
      EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{}) << c.reference;
    }
  }
}

// Grants: the five table privileges granted as ALL, on a view revoked by
// their five names, a column-limited UPDATE granted with its columns and
// revoked without them, and a grant kind left out of the comparison untouched.
TEST(Comparer, GrantTexts) {
  // The last field marks the case compared with the user grants switched off. It expects no
  // statement although the reference holds a grant the customer's database lacks.
  struct Case {
    const char* reference;
    const char* customer;
    Lines statements;
    bool withoutUserGrants;
  } cases[] = {
      {"CREATE TABLE T (A INTEGER); GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON T TO JOAO;", "CREATE TABLE T (A INTEGER);",
       {"GRANT ALL ON T TO JOAO"}, false},
      {"CREATE TABLE T (A INTEGER); CREATE VIEW V (A) AS SELECT A FROM T;",
       "CREATE TABLE T (A INTEGER); CREATE VIEW V (A) AS SELECT A FROM T; GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON V TO JOAO;",
       {"REVOKE DELETE, INSERT, SELECT, UPDATE, REFERENCES ON V FROM JOAO"}, false},
      {"CREATE TABLE T (A INTEGER, B INTEGER); GRANT UPDATE (A, B) ON T TO JOAO;", "CREATE TABLE T (A INTEGER, B INTEGER);",
       {"GRANT UPDATE (A, B) ON T TO JOAO"}, false},
      {"CREATE TABLE T (A INTEGER, B INTEGER);", "CREATE TABLE T (A INTEGER, B INTEGER); GRANT UPDATE (A, B) ON T TO JOAO;",
       {"REVOKE UPDATE ON T FROM JOAO"}, false},
      {"CREATE TABLE T (A INTEGER); GRANT SELECT ON T TO JOAO WITH GRANT OPTION;", "CREATE TABLE T (A INTEGER); GRANT SELECT ON T TO JOAO;",
       {"REVOKE SELECT ON T FROM JOAO", "GRANT SELECT ON T TO JOAO WITH GRANT OPTION"}, false},
      {"CREATE TABLE T (A INTEGER); GRANT SELECT ON T TO JOAO;", "CREATE TABLE T (A INTEGER);", {}, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string ref = MakeDb("gnt_r" + std::to_string(i), c.reference);
    const std::string cust = MakeDb("gnt_c" + std::to_string(i), c.customer);
    ++i;
    std::unique_ptr<Compare> cmp;
    if (c.withoutUserGrants) {
      // The compare options are the comparer's own: a second pass with the user grants left out.
      Compare first(cust, ref);
      // The constructor has already compared once with grants included, so the kind is excluded
      // now and the comparison repeated on the databases already extracted.
      first.cmp.CompareObjects.Exclude(TCmpObjType::coUserGrant);
      first.cmp.CompareDatabases();
      // Read from the executor, because first.statements still holds the first pass with its
      // GRANT. Equality with the header also shows that the second pass replaced the earlier
      // script instead of adding to it.
      Lines got;
      for (int k = 0; k < first.exec.StatementsCount(); ++k)
        if (first.exec.Statements(k)->Typ != TStatType::stComment) got.push_back(first.exec.Statements(k)->FullText());
      EXPECT_EQ(got, kHeader) << c.reference;
      // The script is not run and the extractions are not compared: the grant is left different on
      // purpose.
      continue;
    }
    Compare one(cust, ref);
    Lines want = kHeader;
    want.insert(want.end(), c.statements.begin(), c.statements.end());
    // Order matters for the grant option: the plain SELECT is revoked first and then granted WITH
    // GRANT OPTION. The other way round, the revoke would take away what had just been given.
    EXPECT_EQ(one.statements, want) << c.reference;
    EXPECT_TRUE(one.Run()) << c.reference << ::testing::PrintToString(one.errors);
    EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{}) << c.reference;
  }
}

// Descriptions are written with COMMENT ON, so that isql-fb extracts the same.
TEST(Comparer, DescriptionsAsCommentOn) {
  // Covers both directions: T, T.A and G gain a description, while T.B has one that the reference
  // lacks and must lose it.
  const std::string ref = MakeDb("dsc_ref", "CREATE TABLE T (A INTEGER, B INTEGER); COMMENT ON TABLE T IS 'Tabela';\n"
                                            "COMMENT ON COLUMN T.A IS 'Coluna A'; CREATE GENERATOR G; COMMENT ON GENERATOR G IS 'Gerador';");
  const std::string cust = MakeDb("dsc_cust", "CREATE TABLE T (A INTEGER, B INTEGER); COMMENT ON COLUMN T.B IS 'velha';");
  Compare c(cust, ref);
  // The script puts a CR LF between IS and the text, so the expected strings hold it too. Removal
  // is written as an empty description. Only the presence of these statements is checked, not
  // their place or the rest of the script.
  for (const char* s : {"COMMENT ON TABLE T IS\r\n'Tabela'", "COMMENT ON COLUMN T.A IS\r\n'Coluna A'",
                        "COMMENT ON COLUMN T.B IS\r\n''"})
    EXPECT_NE(std::find(c.statements.begin(), c.statements.end(), s), c.statements.end())
        << s << ::testing::PrintToString(c.statements);
  ASSERT_TRUE(c.Run()) << ::testing::PrintToString(c.errors);
  // Also shows that T.B, after receiving an empty description, is extracted like a column that
  // never had one.
  EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{});
}

// A view that differs only in the spelling of its check option is not altered.
TEST(Comparer, CheckOptionSpellingAloneIsNoDifference) {
  const std::string ref = MakeDb("chk_ref", "CREATE TABLE T (A INTEGER);\n"
                                            "CREATE VIEW V (A) AS SELECT A FROM T WHERE A > 0 with check option;");
  const std::string cust = MakeDb("chk_cust", "CREATE TABLE T (A INTEGER);\n"
                                              "CREATE VIEW V (A) AS SELECT A FROM T WHERE A > 0 WITH CHECK OPTION;");
  // The script is not run and isql-fb is not asked, since the two view sources keep their
  // different spelling.
  Compare c(cust, ref);
  EXPECT_EQ(c.statements, kHeader);
}

// With the character-set comparison on, the customer's database takes the
// reference's default character set.
TEST(Comparer, DatabaseCharacterSetCorrection) {
  // Built without MakeDb because the character set has to be given when the file is created, and
  // MakeDb offers no way to pass it.
  const std::string ref = FirebirdHome().path + "/cs_ref.fdb";
  std::filesystem::remove(ref);
  platform::db::TConnectionParams p;
  p.database = ref;
  platform::db::TCreateOptions o;
  // Without forced writes Firebird need not push each page to disk at once, which is enough for a
  // file that lives only for the test.
  o.forcedWrites = false;
  o.charset = "WIN1252";
  platform::db::CreateDatabase(p, o);
  const std::string cust = MakeDb("cs_cust", "");
  Compare c(cust, ref);
  EXPECT_EQ(c.statements, kHeader);  // off by default
  // The option is set after the constructor's comparison, so a second pass is needed for it to
  // count, and its statements are again read from the executor.
  c.cmp.IBServerOptions().IBCompareOptions().DbCharsetCompare = true;
  c.cmp.CompareDatabases();
  Lines got;
  for (int k = 0; k < c.exec.StatementsCount(); ++k)
    if (c.exec.Statements(k)->Typ != TStatType::stComment) got.push_back(c.exec.Statements(k)->FullText());
  Lines want = kHeader;
  // These follow the header, whose SET NAMES UTF8 stays in place. SET NAMES applies to the next
  // connection, so RECONNECT has to come after it for the new character set to be used.
  want.insert(want.end(), {"ALTER DATABASE SET DEFAULT CHARACTER SET WIN1252", "SET NAMES WIN1252", "RECONNECT"});
  EXPECT_EQ(got, want);
  ASSERT_TRUE(c.Run()) << ::testing::PrintToString(c.errors);
  // Asked of the system table directly, because IsqlExtract leaves out the lines that name the
  // file and could hide a difference in the database's own settings.
  EXPECT_NE(Isql(cust, "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE;\n").find("WIN1252"), std::string::npos);
}

// The product's reference database against a copy of itself: only the header.
TEST(Comparer, TheReferenceDatabaseAgainstItselfGivesOnlyTheHeader) {
  const std::string a = FirebirdHome().path + "/prod_a.fdb", b = FirebirdHome().path + "/prod_b.fdb";
  // Both sides are copies, so the comparison never opens the shipped file itself, and copies left
  // by an earlier run are overwritten.
  for (const std::string& f : {a, b})
    std::filesystem::copy_file(std::string(UPDATER_BIN_DIR) + "/BaseNova/BANCO.GDB", f,
                               std::filesystem::copy_options::overwrite_existing);
  Compare c(a, b);
  EXPECT_EQ(c.statements, kHeader);
  EXPECT_TRUE(c.errors.empty()) << ::testing::PrintToString(c.errors);
}

// The drifts seen in the field, all in one customer's database with rows: one
// comparison and run bring it to the reference as isql-fb extracts it, keep
// its rows, and a second comparison finds nothing to do.
TEST(Comparer, EveryDriftIsBroughtToTheReferenceInOneRun) {
  // The pointer to member selects which text of each drift case goes into the script, so the same
  // list of cases yields the reference structure, the customer's structure and the rows.
  const std::string ref = MakeDb("drift_ref", DriftScript(&DriftCase::reference));
  const std::string cust = MakeDb("drift_cust", DriftScript(&DriftCase::customer));
  // The rows go in before the comparison, so the script has to work on filled tables, where a
  // change may fail that an empty table would accept.
  Isql(cust, DriftScript(&DriftCase::rows));
  {
    Compare c(cust, ref);
    EXPECT_TRUE(c.Run()) << ::testing::PrintToString(c.errors) << ::testing::PrintToString(c.statements);
  }
  EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{});
  // Equal structure does not prove that the data survived. Each case therefore brings its own
  // query and the text its output must contain, and the case name identifies a failure.
  for (const DriftCase& d : DriftCases()) {
    const std::string out = Isql(cust, d.check);
    EXPECT_NE(out.find(d.expected), std::string::npos) << d.name << "\n" << out;
  }
  Compare again(cust, ref);
  EXPECT_EQ(again.statements, kHeader) << ::testing::PrintToString(again.statements);
}

// The comparison's step table itself: every row of the table of steps is
// there, in its order, under the operations' own names.
TEST(Comparer, TheStepTableHoldsEveryStepInItsOrder) {
  const auto rows = TDBComparer::StepTable();
  std::vector<int> seen;
  int last = 0;
  for (const auto& r : rows) {
    // Row numbers may repeat but never go back. Starting last at 0 lets row 1 count as new.
    EXPECT_GE(r.row, last) << r.name;
    // A row may hold several operations, and its number is noted once: entries 16, 17, 17, 18 give
    // 16, 17, 18. A skipped number, or one returning later in the table, makes the list differ
    // from 1 to 41 below.
    if (r.row != last) seen.push_back(r.row);
    last = r.row;
  }
  std::vector<int> all;
  for (int i = 1; i <= 41; ++i) all.push_back(i);
  EXPECT_EQ(seen, all);
  // Collects the operations of one row in table order, so the checks also fix the order within a
  // row. An unknown row gives an empty list.
  const auto names = [&](int row) {
    std::vector<std::string> n;
    for (const auto& r : rows)
      if (r.row == row) n.push_back(r.name);
    return n;
  };
  using N = std::vector<std::string>;
  EXPECT_EQ(names(1), N{"CompareTablesAndFields"});
  EXPECT_EQ(names(2), N{"AddScriptHeader"});
  EXPECT_EQ(names(16), N{"CreateTables"});
  // Row 17 creates the fields before altering the tables. The extra parentheses keep the macro
  // from reading the comma inside the braces as the start of another argument.
  EXPECT_EQ(names(17), (N{"CreateTableFields", "AlterTables"}));
  EXPECT_EQ(names(18), N{"DropTables"});
  EXPECT_EQ(names(8), N{"PrepareProcedures"});
  EXPECT_EQ(names(19), N{"CreateProcedures"});
  // Only the first operation of row 30 is fixed here. The same name fills row 35 alone, so one
  // operation may serve more than one step.
  EXPECT_EQ(names(30).front(), "AlterProcedures");
  EXPECT_EQ(names(35), N{"AlterProcedures"});
  EXPECT_EQ(names(36), N{"UpdateFieldPositions"});
  EXPECT_EQ(names(24), N{"CreateIndices"});
  EXPECT_EQ(names(25), N{"AlterIndices"});
  EXPECT_EQ(names(10), N{"DropIndices"});
}
