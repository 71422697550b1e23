// The metadata extractor against embedded databases: a fixture made by
// isql-fb from a checked-in DDL script is read back and compared with a
// golden dump and with the structure the script parser reads from the same
// script; the refusals and the progress of a run; the product's own
// reference database reads without a parse error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fb_test_db.h"
#include "structure_dump.h"
#include "updater/core/extractor/ib_extract.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/executor/internal/sql_connection.h"

using namespace updater;
using namespace updater_test;
using Lines = std::vector<std::string>;

namespace {

// Without DUNEL_SOURCE_DIR the path is relative, so the test then has to be started from the
// source root.
std::string SourceFile(const std::string& rel) {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/updater/" + rel;
}

// A file that cannot be opened gives an empty string and no error, so a wrong path appears later
// as a failed comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Comparing vectors of lines lets a failure name the first differing line instead of printing two
// whole texts. A \r stays part of its line, while a final \n adds no empty entry, so two texts
// that differ only in that last line break compare equal.
Lines SplitText(const std::string& text) {
  Lines out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The fixture database, made once per process by isql-fb from the script.
const std::string& FixtureDatabase() {
  // The static initializer runs on first use, whichever test that is, and a failure in it is
  // recorded against that test only. EXPECT is used because ASSERT returns without a value, which
  // a lambda returning a string cannot do.
  static const std::string db = [] {
    const std::string path = FirebirdHome().path + "/structure_fixture.fdb";
    std::filesystem::remove(path);
    CreateDatabase(path);
    int rc = 0;
    const std::string out = Isql(path, ReadFile(SourceFile("golden/fixture_structure.sql")), &rc);
    EXPECT_EQ(rc, 0) << out;
    // isql can carry on after a statement fails, so the output is searched for the message as well
    // as checking the exit status.
    EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
    return path;
  }();
  return db;
}

// Wires a connection, an extractor and an empty structure together for one database and collects
// what the extractor reports. The handlers capture this, so an Extraction must stay where it was
// built and not be copied or moved. Nothing is read until the test calls ExtractDatabase.
struct Extraction {
  explicit Extraction(const std::string& db) {
    sql.Database = db;
    dbc.SetDatabase(&sql);
    ext.SetDBCConnection(&dbc);
    ext.SetDBStructure(&str);
    ext.SetOnErrorMessage([this](void*, const std::string& t) { errors.push_back(t); });
    ext.SetOnLogNextLine([this](void*, const std::string& t) { log.push_back(t); });
  }
  // The order of these members matters: they are destroyed in reverse, so the extractor goes
  // before the structure and connection it points to, and the connection wrapper goes before the
  // underlying connection.
  internal::TSQLConnection sql;
  TDBCConnectionDBX dbc;
  TDBStructure str;
  TIBDBExtract ext;
  Lines errors, log;
};

}  // namespace

TEST(Extractor, RefusesWithoutConnectionConnectionKindOrStructure) {
  struct Case {
    bool connection, kind, structure;
    const char* message;
  } cases[] = {
      {false, true, true, "TIBDBExtract.ExtractDatabase(): Connection property not assigned."},
      {true, false, true, "TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
      {true, true, false, "TIBDBExtract.ExtractDatabase(): DBStructure not assigned."},
  };
  for (const Case& c : cases) {
    TDBCConnectionDBX dbx;
    // The base class stands for a connection that is assigned but has no connection type, which is
    // what the second case needs.
    TDBCCustomConnection abstract;
    TDBStructure str;
    // An object filed beforehand shows whether a refused run has already cleared the structure. It
    // must still be there at the end, so the checks have to come before any clearing.
    auto kept = std::make_unique<TGnrData>(&str.Metadata());
    kept->SetObjName("KEPT");
    str.Metadata().AddObj(std::move(kept));
    TIBDBExtract ext;
    Lines errors;
    std::vector<std::pair<int, int>> progress;
    ext.SetOnErrorMessage([&](void*, const std::string& t) { errors.push_back(t); });
    ext.SetOnProgressUpdate([&](void*, int v, int m) { progress.emplace_back(v, m); });
    if (c.connection) ext.SetDBCConnection(c.kind ? static_cast<TDBCCustomConnection*>(&dbx) : &abstract);
    if (c.structure) ext.SetDBStructure(&str);
    EXPECT_FALSE(ext.ExtractDatabase()) << c.message;
    EXPECT_EQ(errors, Lines{c.message});
    EXPECT_EQ(ext.MsgManager()->ErrCount(), 1);
    // Progress is reported once, as 0 of 16, before the refusal. A caller showing a progress bar
    // therefore sees a start with no matching end.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 16}}));
    EXPECT_EQ(str.Metadata().List(TObjList::Gnr).size(), 1u);  // untouched
  }
}

TEST(Extractor, FixtureDatabaseMatchesTheGoldenDump) {
  Extraction e(FixtureDatabase());
  ASSERT_TRUE(e.ext.ExtractDatabase()) << ::testing::PrintToString(e.errors);
  EXPECT_TRUE(e.errors.empty()) << ::testing::PrintToString(e.errors);
  EXPECT_FALSE(e.ext.MsgManager()->IsErr()) << e.ext.MsgManager()->ErrSummary();
  const std::string dump = StructureDump(e.str.Metadata());
  const std::string golden_path = SourceFile("golden/fixture_structure.dump");
  // With the variable set, the dump replaces the golden file, and the comparison below then reads
  // what was just written and cannot fail. The temporary stream is closed at the end of this
  // statement, so the file is complete by the time it is read.
  if (std::getenv("UPDATER_WRITE_GOLDEN")) std::ofstream(golden_path, std::ios::binary) << dump;
  EXPECT_EQ(SplitText(dump), SplitText(ReadFile(golden_path)));
  EXPECT_FALSE(e.dbc.Connected());  // closed again at the end
}

TEST(Extractor, ProgressRunsFromZeroToSixteenAlsoWithKindsLeftOut) {
  Extraction e(FixtureDatabase());
  std::vector<std::pair<int, int>> progress;
  Lines labels;
  e.ext.SetOnProgressUpdate([&](void*, int v, int m) { progress.emplace_back(v, m); });
  e.ext.OnProgressUpdateEx = [&](void*, bool detailed, const std::string& t, int, int) {
    // Detailed messages also arrive through this handler; they are dropped so that just the step
    // headings are compared.
    if (!detailed) labels.push_back(t);
  };
  // Leaving kinds out must not shorten the run: Views and Roles keep their headings and their
  // progress steps, but no objects are filed for them and the log has no line for roles.
  e.ext.ExtractObjects.Exclude(TCmpObjType::coView);
  e.ext.ExtractObjects.Exclude(TCmpObjType::coRole);
  ASSERT_TRUE(e.ext.ExtractDatabase());
  std::vector<std::pair<int, int>> want;
  // The values 0 to 16 make 17 reports, and the closing one repeats 16 of 16, which gives 18. That
  // matches the 18 headings from Starting to Finished, so a new step changes both lists.
  for (int v = 0; v <= 16; ++v) want.emplace_back(v, 16);
  want.emplace_back(16, 16);
  EXPECT_EQ(progress, want);
  EXPECT_EQ(labels, (Lines{"Starting", "Functions", "Domains", "Tables", "Views", "Generators", "Procedures",
                           "Triggers", "Indexes", "Exceptions", "Unique's", "Primary keys", "Foreign keys", "Checks",
                           "Roles", "Grants", "Parsing bodies", "Finished"}));
  EXPECT_TRUE(e.str.Metadata().List(TObjList::Viw).empty());
  EXPECT_TRUE(e.str.Metadata().List(TObjList::Rol).empty());
  EXPECT_FALSE(e.str.Metadata().List(TObjList::Tbl).empty());
  EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "Extracting roles..."), 0);
  // A second run replaces the first reading.
  const size_t tables = e.str.Metadata().List(TObjList::Tbl).size();
  ASSERT_TRUE(e.ext.ExtractDatabase());
  EXPECT_EQ(e.str.Metadata().List(TObjList::Tbl).size(), tables);
}

TEST(Extractor, ScriptParserReadsTheSameStructureFromTheScript) {
  Extraction e(FixtureDatabase());
  ASSERT_TRUE(e.ext.ExtractDatabase());
  TDBStructure parsed;
  TIbExParser p;
  Lines perrors;
  p.OnErrorMessage = [&](void*, const std::string& t) { perrors.push_back(t); };
  p.ParseScript(SplitText(ReadFile(SourceFile("golden/fixture_structure.sql"))), &parsed.Metadata());
  // Linking is a step of its own and follows ParseScript, when the objects of the whole script
  // have been filed.
  p.Link_Depend();
  EXPECT_TRUE(perrors.empty()) << ::testing::PrintToString(perrors);
  DumpKinds k;
  // Both dumps use the same DumpKinds value, so a difference comes from the structures and not
  // from the choice of what is dumped.
  const std::string fromScript = StructureDump(parsed.Metadata(), k), fromDatabase = StructureDump(e.str.Metadata(), k);
  // Written before the comparison, so both files exist when it fails. The directory has to exist
  // already, as ofstream does not create one.
  if (const char* dir = std::getenv("UPDATER_DUMP_DIR")) {
    std::ofstream(std::string(dir) + "/from_script.dump", std::ios::binary) << fromScript;
    std::ofstream(std::string(dir) + "/from_database.dump", std::ios::binary) << fromDatabase;
  }
  EXPECT_EQ(SplitText(fromScript), SplitText(fromDatabase));
}

TEST(Extractor, ReferenceDatabaseReadsWithoutParseErrors) {
  const char* bin = std::getenv("DUNEL_BIN_DIR");
  // This variable has no fallback, so the test fails and is not skipped when it is unset. The
  // assertion has to stop the test here, since building a string from a null pointer is undefined.
  ASSERT_NE(bin, nullptr);
  const std::string src = std::string(bin) + "/BaseNova/BANCO.GDB";
  ASSERT_TRUE(std::filesystem::exists(src)) << src;
  // A copy, so the program folder's file is never opened by a test.
  const std::string db = FirebirdHome().path + "/reference_copy.fdb";
  std::filesystem::copy_file(src, db, std::filesystem::copy_options::overwrite_existing);
  Extraction e(db);
  ASSERT_TRUE(e.ext.ExtractDatabase()) << ::testing::PrintToString(e.errors);
  EXPECT_TRUE(e.errors.empty()) << ::testing::PrintToString(e.errors);
  EXPECT_EQ(e.ext.MsgManager()->ErrCount(), 0) << e.ext.MsgManager()->ErrSummary();
  EXPECT_GT(e.str.Metadata().List(TObjList::Tbl).size(), 10u);
  EXPECT_FALSE(e.str.Metadata().List(TObjList::Trg).empty());
}

TEST(Extractor, FirebirdThreeFunctionsAndIdentityGeneratorsAreNotMisread) {
  const std::string db = FirebirdHome().path + "/fb3_kinds.fdb";
  std::filesystem::remove(db);
  CreateDatabase(db);
  int rc = 0;
  const std::string out = Isql(db,
                               "CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, OK BOOLEAN);\n"
                               "SET TERM ^ ;\nCREATE FUNCTION F_DOBRO (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X * 2; END^\n"
                               "SET TERM ; ^\nCOMMIT;\n",
                               &rc);
  ASSERT_EQ(rc, 0) << out;
  Extraction e(db);
  ASSERT_TRUE(e.ext.ExtractDatabase()) << ::testing::PrintToString(e.errors);
  // F_DOBRO is written in PSQL and is not an external function, so it must not be listed as a UDF.
  // Likewise, the generator the server makes for the identity column must not appear as a user
  // generator.
  EXPECT_TRUE(e.str.Metadata().List(TObjList::Udf).empty());
  EXPECT_TRUE(e.str.Metadata().List(TObjList::Gnr).empty());
  // The cast gives null both when the table is missing and when the object is of another class;
  // the assertion below covers both.
  auto* t = dynamic_cast<TTblData*>(e.str.Metadata().GetTable("T"));
  ASSERT_NE(t, nullptr);
  // NOT NULL appears although the script never wrote it, because an identity column is implicitly
  // not null. The identity clause itself is not part of the text.
  EXPECT_EQ(t->Def(), "CREATE TABLE T(ID INTEGER NOT NULL,\r\nOK BOOLEAN)");
}

namespace {

// A real connection whose view list fails, as a lost connection would.
class FailingViewsQuery : public TDBCDBXQuery {
public:
  using TDBCDBXQuery::TDBCDBXQuery;
  void Open() override {
    // The view query is recognised by a piece of its text, spelled with exactly this letter case.
    // If the extractor's query were worded differently, nothing would be thrown and the test would
    // fail at its first expectation.
    if (StatementText().find("Rdb$View_Source") != std::string::npos) throw EDBCQueryError("view list failed");
    TDBCDBXQuery::Open();
  }
};
class FailingViewsConnection : public TDBCConnectionDBX {
public:
  // Queries made through this connection become failing ones by way of this factory method; those
  // that do not read view sources run normally against the database.
  std::unique_ptr<TDBCQuery> CreateQuery() override { return std::make_unique<FailingViewsQuery>(this); }
};

}  // namespace

// Domains and tables are read before views, procedures after them, so a failure at the views
// leaves the first two filled and the last empty. The exception must not leave ExtractDatabase: it
// turns into a false result and one message, and the connection is closed all the same.
TEST(Extractor, FailingQueryKeepsTheKindsReadBeforeIt) {
  internal::TSQLConnection sql;
  sql.Database = FixtureDatabase();
  FailingViewsConnection dbc;
  dbc.SetDatabase(&sql);
  TDBStructure str;
  TIBDBExtract ext;
  ext.SetDBCConnection(&dbc);
  ext.SetDBStructure(&str);
  Lines errors;
  ext.SetOnErrorMessage([&](void*, const std::string& t) { errors.push_back(t); });
  EXPECT_FALSE(ext.ExtractDatabase());
  EXPECT_EQ(errors, Lines{"view list failed"});
  EXPECT_FALSE(str.Metadata().List(TObjList::Tbl).empty());
  EXPECT_FALSE(str.Metadata().List(TObjList::Dmn).empty());
  EXPECT_TRUE(str.Metadata().List(TObjList::Prc).empty());
  EXPECT_EQ(str.Metadata().IBServerOptions().DBCharSet(), "UTF8");  // the probe read the default set
  EXPECT_FALSE(dbc.Connected());
}
