// The comparer against embedded databases: a customer's database lacking
// columns, tables, indices, keys, domains, generators, views, procedures,
// triggers, exceptions and grants is brought up to the reference by the
// script it writes; isql-fb's own extraction of both, ordered, is the oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "fb_test_db.h"
#include "updater/core/db_comparer.h"
#include "updater/core/internal/sql_connection.h"
#include "updater/core/sql_exec.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

namespace {

// isql-fb -x of a database, its lines ordered, without the lines that name the file.
Lines IsqlExtract(const std::string& db) {
  // Called for its effect alone, ahead of the shell command; the path it returns is not needed
  // here.
  FirebirdHome();
  // Error output is merged into the text, so a failed extraction shows up as differing lines in a
  // comparison. The path stands between single quotes for the shell, so a database name must not
  // contain one.
  const std::string cmd = "isql-fb -x -user SYSDBA '" + db + "' 2>&1";
  // The pipe is closed by pclose on every way out. When popen gives null the deleter is not called
  // and the loop below is skipped, which leaves an empty list.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf;
  // The count of bytes read bounds each append, as fread does not end the buffer with a zero byte.
  size_t n;
  while (p && (n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  Lines l;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Two databases of the same structure still differ in the lines that carry their own path, so
    // those must go before any comparison.
    if (line.find(db) != std::string::npos || line.empty()) continue;
    l.push_back(line);
  }
  // Ordering makes the comparison independent of the order in which objects were created, and
  // Differences needs it: its algorithm works on sorted ranges only.
  std::sort(l.begin(), l.end());
  return l;
}

// The lines one extraction has and the other lacks, for a readable failure.
Lines Differences(const Lines& a, const Lines& b) {
  Lines d;
  // Both lists must already be sorted. Repeated lines count: a line found three times in one list
  // and once in the other comes out twice, so a missing closing parenthesis or END is still seen.
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
  return d;
}

// Builds a fresh database under the test home and returns its path. The name alone decides the
// file, so two databases alive in one test need different names.
std::string MakeDb(const std::string& name, const std::string& ddl) {
  const std::string path = FirebirdHome().path + "/" + name + ".fdb";
  // A file left by an earlier run would bring its old objects into this one; removing a file that
  // is not there is no error.
  std::filesystem::remove(path);
  CreateDatabase(path);
  int rc = 0;
  const std::string out = Isql(path, ddl, &rc);
  // The text that isql prints for a refused statement is searched for, and the whole output is
  // shown on failure. EXPECT is used because the ASSERT macros need a function returning void.
  EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
  return path;
}

// One comparison of a customer's database against a reference, the script run
// on the customer's database when `run`.
struct Compare {
  // The customer's database is the target, the one the script will change, and the reference is
  // the master. Databases are bound to connections first, then the executor and comparer are
  // wired, and only then does extraction start. The callbacks capture this object's address, so a
  // Compare must not be copied or moved.
  Compare(const std::string& customer, const std::string& reference, bool allowDrops = true) {
    target.Database = customer;
    master.Database = reference;
    dbcT.SetDatabase(&target);
    dbcM.SetDatabase(&master);
    // The executor gets the target's connection only, so running the script acts on the customer's
    // side.
    exec.SetDBCConnection(&dbcT);
    exec.OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
    cmp.DatabaseType = TDatabaseType::dbInterBase;
    cmp.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    cmp.SetSQLExec(&exec);
    cmp.DBCMaster = &dbcM;
    cmp.DBCTarget = &dbcT;
    cmp.AllowDrops = allowDrops;
    cmp.OnErrorMessage = [this](void*, const std::string& t) { errors.push_back(t); };
    cmp.OnLogNextLine = [this](void*, const std::string& t) { log.push_back(t); };
    // A constructor cannot use ASSERT, so a failed extraction is recorded with the collected
    // messages and the comparison below still runs.
    EXPECT_TRUE(cmp.ExtractDatabases()) << ::testing::PrintToString(errors);
    cmp.CompareDatabases();
    // The statements are copied as text, without comments, so the tests can compare whole lists
    // and stay unaffected by remarks in the script.
    for (int i = 0; i < exec.StatementsCount(); ++i)
      if (exec.Statements(i)->Typ != TStatType::stComment) statements.push_back(exec.Statements(i)->FullText());
  }
  // The result is kept before both connections are closed; closing them leaves the files to
  // isql-fb, which runs as a separate process.
  bool Run() {
    const bool ok = exec.ExecuteScript();
    dbcT.SetConnected(false);
    dbcM.SetConnected(false);
    return ok;
  }
  // Members are destroyed in reverse order, so the databases, declared first, outlive the
  // connections, executor and comparer that hold pointers to them.
  internal::TSQLConnection target, master;
  TDBCConnectionDBX dbcT, dbcM;
  TIBSQLExec exec;
  TDBComparer cmp;
  Lines statements, errors, log;
};

// A script opens with these three even when nothing differs, so "no difference" means equal to
// this list, not empty.
const Lines kHeader = {"SET NAMES UTF8", "SET SQL DIALECT 3", "SET AUTODDL ON"};

// The order matters to isql: domains precede the tables using them, and the exception and
// generator precede the procedure and trigger. V_CLIENTES2 reads V_CLIENTES, so the views must be
// created in order too. The quoted names with lower case letters or a space exist only if the
// written script quotes them as well. SET TERM keeps semicolons inside bodies from ending a
// statement.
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

// Both files come from the same DDL, so a further statement here would be a false difference. The
// script is not run.
TEST(Comparer, IdenticalDatabasesGiveOnlyTheHeader) {
  const std::string a = MakeDb("same_a", kReference), b = MakeDb("same_b", kReference);
  Compare c(a, b);
  EXPECT_EQ(c.statements, kHeader);
  EXPECT_TRUE(c.errors.empty()) << ::testing::PrintToString(c.errors);
}

TEST(Comparer, BringsTheCustomerUpToTheReferenceAsIsqlExtractsIt) {
  const std::string ref = MakeDb("ref", kReference), cust = MakeDb("cust", kCustomer);
  {
    // The block ends this comparison, and with it its connections, before isql-fb reads the files.
    Compare c(cust, ref);
    // Fatal, since comparing the extractions after a failed script would only add noise.
    ASSERT_TRUE(c.Run()) << ::testing::PrintToString(c.errors) << ::testing::PrintToString(c.statements);
    EXPECT_TRUE(c.errors.empty()) << ::testing::PrintToString(c.errors);
    // These are whole log lines. The dropped domain and index are not listed here, but the
    // extraction below would show them if they remained.
    for (const char* dropped : {"Drop table: ANTIGA", "Drop column: CLIENTES.FAX", "Drop generator: GEN_VELHO",
                                "Drop view: V_VELHA"})
      EXPECT_NE(std::find(c.log.begin(), c.log.end(), dropped), c.log.end()) << dropped;
  }
  EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{});
  // A second comparison of the updated database must find nothing left to do, which catches a
  // script that would repeat its changes at every update.
  Compare again(cust, ref);
  EXPECT_EQ(again.statements, kHeader) << ::testing::PrintToString(again.statements);
}

TEST(Comparer, WithoutABackupNothingTheReferenceLacksIsDropped) {
  const std::string ref = MakeDb("ref_nb", kReference), cust = MakeDb("cust_nb", kCustomer);
  // The third argument turns AllowDrops off; the script is inspected but not run.
  Compare c(cust, ref, false);
  for (const std::string& s : c.statements) {
    EXPECT_EQ(s.find("DROP TABLE"), std::string::npos) << s;
    // The column could be written quoted or plain, so both spellings are ruled out.
    EXPECT_EQ(s.find(" DROP \"FAX\""), std::string::npos) << s;
    EXPECT_EQ(s.find(" DROP FAX"), std::string::npos) << s;
  }
  EXPECT_NE(std::find(c.log.begin(), c.log.end(), "Table kept (no backup): ANTIGA"), c.log.end());
}

// The statement each single difference gives, executed on the customer's database.
TEST(Comparer, StatementTextsOfEachDifference) {
  // The lists are compared in order. In the case that inserts B between A and C, ADD puts B last
  // (A, C, B), so three POSITION statements then restore A, B, C.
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
      {"CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK PRIMARY KEY (A));", "CREATE TABLE T (A INTEGER NOT NULL);",
       {"ALTER TABLE T ADD CONSTRAINT PK PRIMARY KEY (A)"}},
      {"CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT U UNIQUE (A));",
       "CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT U2 UNIQUE (A));",
       {"ALTER TABLE T DROP CONSTRAINT U2", "ALTER TABLE T ADD CONSTRAINT U UNIQUE (A)"}},
      {"CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER);", "CREATE TABLE T (A INTEGER, C INTEGER);",
       {"ALTER TABLE T ADD B INTEGER", "ALTER TABLE T ALTER COLUMN A POSITION 1", "ALTER TABLE T ALTER COLUMN B POSITION 2",
        "ALTER TABLE T ALTER COLUMN C POSITION 3"}},
      {"CREATE EXCEPTION E 'novo';", "CREATE EXCEPTION E 'velho';", {"ALTER EXCEPTION E 'novo'"}},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string ref = MakeDb("case_r" + std::to_string(i), c.reference);
    // An empty customer script gives a database without objects of its own, the starting point of
    // the cases that create one.
    const std::string cust = MakeDb("case_c" + std::to_string(i), c.customer);
    // Raised only after both names are built, so a pair shares its number, as in case_r0 and
    // case_c0.
    ++i;
    Compare cmp(cust, ref);
    Lines want = kHeader;
    want.insert(want.end(), c.statements.begin(), c.statements.end());
    EXPECT_EQ(cmp.statements, want) << c.reference;
    EXPECT_TRUE(cmp.Run()) << c.reference << ::testing::PrintToString(cmp.errors);
    // The expected text alone could be wrong in the same way as the comparer; equal extractions
    // show that the statements also have the intended effect.
    EXPECT_EQ(Differences(IsqlExtract(cust), IsqlExtract(ref)), Lines{}) << c.reference;
  }
}
