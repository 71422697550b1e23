// The database layer against a real embedded Firebird database.
#include <fstream>
#include <set>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/grid_model.h"
#include "platform/db/local_config.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "platform/db/services.h"
#include "support/fake_authority/process.h"
#include "support/firebird/firebird_test.h"

using namespace platform::db;

namespace {

const char* kScript = R"(
SET SQL DIALECT 3;
CREATE SEQUENCE GEN_ITEM_ID;
CREATE TABLE ITEM (
  COD INTEGER NOT NULL,
  NOME VARCHAR(8),
  ATIVO CHAR(1) DEFAULT 'S',
  VALOR DOUBLE PRECISION,
  DIA DATE,
  TEXTO BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_ITEM PRIMARY KEY (COD));
CREATE TABLE LOG_ITEM (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(100));
SET TERM ^ ;
CREATE TRIGGER LOG_ITEM_BI FOR LOG_ITEM ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_ITEM_ID;
END^
SET TERM ; ^
COMMIT;
)";

class DbTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = test_support::FirebirdProcess::Instance().NewFolder("db");
    params_.database = dir_ + "/test.fdb";
    TCreateOptions o;
    o.forcedWrites = false;
    CreateDatabase(params_, o);
    db_ = std::make_unique<TDatabase>(params_);
    db_->Open();
    db_->DefaultTransaction().ExecuteScript(kScript);
  }
  void TearDown() override { db_.reset(); }

  int Count(TTransaction& tr, const std::string& table) {
    TQuery q(tr, "SELECT COUNT(*) AS N FROM " + table);
    q.Open();
    return q.FieldByName("N").AsInteger();
  }
  void AddItems(int n) {
    TTransaction& tr = db_->DefaultTransaction();
    tr.Run([&] {
      TQuery q(tr, "INSERT INTO ITEM (COD, NOME) VALUES (:COD, :NOME)");
      for (int i = 1; i <= n; ++i) {
        q.ParamByName("COD") = i;
        q.ParamByName("NOME") = "N" + std::to_string(i);
        q.ExecSQL();
      }
    });
  }

  std::string dir_;
  TConnectionParams params_;
  std::unique_ptr<TDatabase> db_;
};

}  // namespace

TEST_F(DbTest, ValuesRoundTripThroughNamedParameters) {
  TTransaction& tr = db_->DefaultTransaction();
  std::string blob(100000, 'x');
  blob += "ação ÁÉÍ";
  TQuery ins(tr, "INSERT INTO ITEM (COD, NOME, VALOR, DIA, TEXTO) VALUES (:COD, :NOME, :VALOR, :DIA, :TEXTO)");
  ins.ParamByName("cod") = 1;
  ins.ParamByName("NOME") = std::string("Paraná");
  ins.ParamByName("VALOR") = 12000000.0;
  ins.ParamByName("DIA") = QDate(2018, 3, 5);
  ins.ParamByName("TEXTO") = blob;
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);

  TQuery q(tr, "SELECT * FROM ITEM WHERE COD = :COD AND NOME = :NOME");
  q.ParamByName("COD") = std::string("1");  // text bound to an integer column
  q.ParamByName("NOME") = "Paraná";
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Paraná");
  EXPECT_EQ(q.FieldByName("ATIVO").AsString(), "S");  // the column default
  EXPECT_EQ(q.FieldByName("VALOR").AsString(), "12000000");  // never "1.2E7"
  EXPECT_EQ(q.FieldByName("DIA").AsDate(), QDate(2018, 3, 5));
  EXPECT_EQ(q.FieldByName("TEXTO").AsString(), blob);
  EXPECT_THROW(q.FieldByName("NAO_EXISTE"), EDatabaseError);
  q.Next();
  EXPECT_TRUE(q.Eof());
}

TEST(TValueText, FloatingColumnsReadAsWholeNumbersOrPlainDecimals) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{12000000.0, "12000000"}, {120000000.0, "120000000"}, {12345678.0, "12345678"},
               {0.5, "0.5"}, {1234.25, "1234.25"}, {-3.0, "-3"}, {1e15, "1000000000000000"}};
  for (auto& c : cases) EXPECT_EQ(TValue(QVariant(c.v)).AsString(), c.text) << c.v;
  EXPECT_EQ(TValue(QVariant(QString(" 42 "))).AsInteger(-1), 42);
  EXPECT_EQ(TValue(QVariant(QString("4x"))).AsInteger(-1), -1);
  EXPECT_EQ(TValue().AsInteger(-1), -1);
  EXPECT_EQ(TValue().AsString(), "");
}

TEST_F(DbTest, ScriptTriggersAndGeneratorsWork) {
  TTransaction& tr = db_->DefaultTransaction();
  TQuery q(tr, "INSERT INTO LOG_ITEM (TEXTO) VALUES (:T) RETURNING ID");
  q.ParamByName("T") = "um";
  q.ExecSQL();  // RETURNING outside an explicit transaction still commits
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
  TTransaction& other = db_->Transaction("OUTRA");
  EXPECT_EQ(Count(other, "LOG_ITEM"), 1);
  EXPECT_EQ(tr.NextValue("GEN_ITEM_ID"), 2);
  tr.SetGenerator("GEN_ITEM_ID", 0);
  EXPECT_EQ(tr.GeneratorValue("GEN_ITEM_ID"), 0);
  EXPECT_THROW(tr.NextValue("GEN; DROP TABLE ITEM"), EDatabaseError);
  EXPECT_THROW(tr.ExecuteScript("CREATE TABLE ITEM (X INTEGER);"), EDatabaseError);
}

TEST_F(DbTest, NamedTransactionsAreIndependent) {
  TTransaction& a = db_->Transaction("TRPrinc");
  TTransaction& b = db_->Transaction("TRAux");
  EXPECT_EQ(&a, &db_->Transaction("trprinc"));
  a.StartTransaction();
  TQuery ins(a, "INSERT INTO ITEM (COD) VALUES (1)");
  ins.ExecSQL();
  EXPECT_EQ(Count(a, "ITEM"), 1);
  EXPECT_EQ(Count(b, "ITEM"), 0);  // not committed yet
  b.Run([&] { TQuery(b, "INSERT INTO ITEM (COD) VALUES (2)").ExecSQL(); });
  a.Rollback();
  EXPECT_EQ(Count(b, "ITEM"), 1);
  EXPECT_THROW(a.Run([&] {
                 TQuery(a, "INSERT INTO ITEM (COD) VALUES (3)").ExecSQL();
                 throw std::runtime_error("stop");
               }),
               std::runtime_error);
  EXPECT_FALSE(a.InTransaction());
  EXPECT_EQ(Count(b, "ITEM"), 1);
}

TEST_F(DbTest, DatasetStatesEventsAndWrites) {
  AddItems(3);
  TDataSet ds(db_->DefaultTransaction(), "SELECT COD, NOME, ATIVO, VALOR FROM ITEM ORDER BY COD");
  ds.SetUpdateTable("ITEM", {"COD"});
  std::vector<std::string> events;
  ds.AfterScroll = [&](TDataSet& d) { events.push_back("scroll " + d.FieldByName("COD").AsString()); };
  ds.AfterInsert = [&](TDataSet&) { events.push_back("insert"); };
  ds.BeforePost = [&](TDataSet& d) { events.push_back("beforepost " + d.FieldByName("NOME").AsString()); };
  ds.OnFieldChange = [&](TDataSet&, const std::string& f) { events.push_back("change " + f); };
  ds.Open();
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "N2");
  EXPECT_THROW(ds.SetField("NOME", "x"), EDatabaseError);  // browse

  ds.Edit();
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  ds.SetField("NOME", "novo");
  ds.SetField("NOME", "novo");  // same value: no second change event
  ds.Post();
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);

  ds.Append();
  ds.SetField("COD", 10);
  ds.SetField("NOME", "dez");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ATIVO").AsString(), "S");  // read back with the database's default
  EXPECT_EQ(ds.RecordCount(), 4);

  ds.Append();
  ds.SetField("COD", 11);
  ds.SetField("NOME", "123456789");  // one more than the column holds
  EXPECT_THROW(ds.Post(), EFieldSizeError);
  EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
  ds.Cancel();

  // A row that another workstation deleted is not reported as saved: it
  // leaves the list.
  TQuery(db_->Transaction("OUTRA"), "DELETE FROM ITEM WHERE COD = 3").ExecSQL();
  ds.MoveTo(2);
  ds.Edit();
  ds.SetField("NOME", "sumiu");
  EXPECT_THROW(ds.Post(), ERowChangedError);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 10);
  TQuery(db_->Transaction("OUTRA"), "INSERT INTO ITEM (COD, NOME) VALUES (3, 'N3')").ExecSQL();

  ds.MoveTo(0);
  ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2);

  EXPECT_EQ(events, (std::vector<std::string>{"scroll 1", "scroll 2", "change NOME", "beforepost novo", "insert",
                                              "change COD", "change NOME", "beforepost dez", "scroll 10", "insert",
                                              "change COD", "change NOME", "beforepost 123456789", "scroll 3",
                                              "change NOME", "beforepost sumiu", "scroll 10", "scroll 1", "scroll 2"}));
  TQuery q(db_->Transaction("OUTRA"), "SELECT NOME FROM ITEM WHERE COD = 2");
  q.Open();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "novo");  // each post commits its own work
  EXPECT_EQ(Count(db_->Transaction("OUTRA"), "ITEM"), 3);
}

// A change is written only while the columns it writes, and the guarded
// ones, hold what was read. Each kind of column is compared as it was read:
// an edit with nobody in between is saved (no column's own value reads as a
// change); the same edit after another workstation changed that column is
// refused, nothing written, and the row shows the other's value.
TEST_F(DbTest, ChangeIsWrittenOnlyOverTheRowAsItWasRead) {
  db_->DefaultTransaction().ExecuteScript(
      "CREATE TABLE TIPOS (COD INTEGER NOT NULL PRIMARY KEY, N NUMERIC(15, 4), D DOUBLE PRECISION, "
      "TS TIMESTAMP, DT DATE, C CHAR(10), V VARCHAR(20), B BLOB SUB_TYPE TEXT, ESTADO VARCHAR(1));");
  struct Caso {
    const char* coluna;
    QVariant digitado;  // what this workstation writes into the column
    const char* outra;  // the other workstation's change of it first (nullptr: nobody's)
    const char* agora;  // the column as the row then holds it
  } casos[] = {
      {"N", QVariant(2.5), nullptr, "2.5000"},
      {"N", QVariant(2.5), "1.16", "1.1600"},
      {"D", QVariant(7.0), nullptr, "7.000000000000000"},
      {"D", QVariant(7.0), "0.2", "0.2000000000000000"},
      {"TS", QVariant(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))), nullptr, "2027-01-02 03:04:05.0000"},
      {"TS", QVariant(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))), "'2026-12-18 10:11:13'", "2026-12-18 10:11:13.0000"},
      {"DT", QVariant(QDate(2027, 1, 2)), nullptr, "2027-01-02"},
      {"DT", QVariant(QDate(2027, 1, 2)), "'2026-01-01'", "2026-01-01"},
      {"C", QVariant("XY"), nullptr, "XY        "},
      {"C", QVariant("XY"), "'CD'", "CD        "},
      {"V", QVariant("nova"), nullptr, "nova"},
      {"V", QVariant("nova"), "NULL", "(null)"},
      {"B", QVariant("novo texto"), nullptr, "novo texto"},
      {"B", QVariant("novo texto"), "'outro texto'", "outro texto"},
      // A guarded column not written: changed elsewhere, it refuses the save of another.
      {"V", QVariant("nova"), nullptr, "velha"},
  };
  TTransaction& outra = db_->Transaction("OUTRA");
  for (size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(std::string(c.coluna) + " " + (c.outra ? c.outra : "-"));
    TQuery(outra, "DELETE FROM TIPOS").ExecSQL();
    TQuery(outra, "INSERT INTO TIPOS VALUES (1, 1.15, 0.1, '2026-12-18 10:11:12.3456', '2025-05-05', 'AB', "
                  "'velha', 'texto', 'N')").ExecSQL();
    TDataSet ds(db_->DefaultTransaction(), "SELECT T.*, CAST('x' AS VARCHAR(1)) AS DE_FORA FROM TIPOS T");
    ds.SetUpdateTable("TIPOS", {"COD"});
    ds.SetGuardFields({"ESTADO"});
    ds.Open();
    ds.Edit();
    ds.SetFieldValue(c.coluna, c.digitado);
    ds.SetField("DE_FORA", "y");  // not of the table: neither written nor compared
    if (c.outra) TQuery(outra, std::string("UPDATE TIPOS SET ") + c.coluna + " = " + c.outra).ExecSQL();
    const bool guarda = i + 1 == std::size(casos);
    if (guarda) TQuery(outra, "UPDATE TIPOS SET ESTADO = 'S'").ExecSQL();
    if (c.outra || guarda) {
      EXPECT_THROW(ds.Post(), ERowChangedError);
    } else {
      EXPECT_NO_THROW(ds.Post());
    }
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    TQuery q(outra, std::string("SELECT COALESCE(CAST(") + c.coluna + " AS VARCHAR(40)), '(null)'), ESTADO FROM TIPOS");
    q.Open();
    EXPECT_EQ(q.Field(0).AsString(), c.agora);
    // The list shows the row as the database holds it.
    if (!guarda) {
      TQuery v(outra, std::string("SELECT ") + c.coluna + " FROM TIPOS");
      v.Open();
      EXPECT_EQ(ds.FieldByName(c.coluna).AsString(), v.Field(0).AsString());
    }
    EXPECT_EQ(ds.FieldByName("ESTADO").AsString(), guarda ? "S" : "N");
  }
}

TEST_F(DbTest, NewKeyIsTakenAgainWhenAnotherRowTookIt) {
  AddItems(2);
  TDataSet ds(db_->DefaultTransaction(), "SELECT COD, NOME FROM ITEM");
  ds.SetUpdateTable("ITEM", {"COD"});
  int calls = 0;
  // The first proposal is already taken, as when another workstation posted first.
  ds.SetNewKey("COD", [&] { return QVariant(++calls == 1 ? 2 : 3); });
  ds.Open();
  ds.Append();
  ds.SetField("NOME", "novo");
  ds.Post();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 3);
}

TEST_F(DbTest, DatasetReadsPagesAndSurvivesCommitOfItsTransaction) {
  AddItems(1000);
  TTransaction& tr = db_->DefaultTransaction();
  tr.StartTransaction();
  TDataSet ds(tr, "SELECT COD, NOME FROM ITEM ORDER BY COD");
  ds.Open();
  TDataSetGridModel model(ds, {{"NOME", "Nome"}, {"COD", "Código"}});
  EXPECT_EQ(model.rowCount(), 256);  // the first page only
  EXPECT_TRUE(model.canFetchMore(QModelIndex()));
  model.fetchMore(QModelIndex());
  EXPECT_EQ(model.rowCount(), 512);
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), "N2");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Código");
  tr.Commit();  // the cursor belonged to it: the rows were read first
  EXPECT_EQ(ds.RecordCount(), 1000);
  EXPECT_FALSE(model.canFetchMore(QModelIndex()));
  ds.Last();
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 1000);
  ASSERT_TRUE(ds.Locate("NOME", QString("N500")));
  EXPECT_EQ(ds.RecNo(), 499);
}

// The database closed under an open list (a backup takes the connections):
// the list keeps its rows and state, reads on after them over the connection
// opened at its next fetch, each row once, and a refresh reads it again.
TEST_F(DbTest, DatasetKeepsItsRowsAndReadsOnAfterItsConnectionIsClosed) {
  AddItems(600);
  TDataSet ds(db_->DefaultTransaction(), "SELECT COD, NOME FROM ITEM ORDER BY COD");
  ds.SetUpdateTable("ITEM", {"COD"});
  ds.Open();
  TDataSetGridModel model(ds);
  ASSERT_EQ(model.rowCount(), 256);
  ds.MoveTo(100);
  db_->Close();
  EXPECT_FALSE(db_->Connected());
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), 256);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 101);
  ASSERT_TRUE(model.canFetchMore(QModelIndex()));
  while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
  ASSERT_EQ(ds.RecordCount(), 600);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(ds.ValueAt(i, 0).AsInteger(), i + 1) << i;
  db_->Close();
  TQuery(db_->Transaction("OUTRA"), "DELETE FROM ITEM WHERE COD <= 10").ExecSQL();
  ds.Refresh();
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 101);
  ds.FetchAll();
  EXPECT_EQ(ds.RecordCount(), 590);
}

// The server walks to the first row that holds and the rows from it are read
// by key; the rows between are read when asked for; reading on, stepping back
// and reading everything all see the rows in the statement's order.
TEST_F(DbTest, DatasetSeeksPastTheRowsReadAndReadsTheSkippedOnesWhenAsked) {
  AddItems(3000);
  TTransaction& tr = db_->DefaultTransaction();
  TDataSet ds(tr, "SELECT COD, NOME FROM ITEM WHERE COD > :MINIMO ORDER BY COD");
  ds.SetUpdateTable("ITEM", {"COD"});
  ds.ParamByName("MINIMO") = 0;
  ds.Open();
  TDataSetGridModel model(ds, {{"NOME", "Nome"}, {"COD", "Código"}});
  ASSERT_EQ(ds.RecordCount(), 256);
  TParams alvo;
  alvo.ByName("ALVO") = "N2000";
  ASSERT_EQ(ds.SeekFirst("L.NOME = :ALVO OR L.COD = 2500", alvo), TDataSet::TSeek::Found);
  EXPECT_EQ(ds.RecNo(), 1999);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2000);
  EXPECT_EQ(model.rowCount(), 2000 + 63);  // a page from the row on
  EXPECT_EQ(model.data(model.index(999, 0)).toString(), "N1000");  // a skipped row, read now
  ds.Prior();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "N1999");
  ds.MoveTo(2062);
  ds.Next();  // past the page: the rows after it, not those after the first page
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2064);
  alvo.ByName("ALVO") = "NADA";
  EXPECT_EQ(ds.SeekFirst("L.NOME = :ALVO", alvo), TDataSet::TSeek::None);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2064);
  ds.FetchAll();
  ASSERT_EQ(ds.RecordCount(), 3000);
  for (int i = 0; i < 3000; i += 7) ASSERT_EQ(ds.ValueAt(i, 0).AsInteger(), i + 1) << i;
  ASSERT_TRUE(ds.Locate("NOME", QString("N1500")));
  EXPECT_EQ(ds.RecNo(), 1499);
}

// A far seek while another connection deletes rows before, among and after
// those read, and this dataset then deletes one row and inserts another: the
// list read to its end holds each row once, as of the seek, with this
// dataset's own changes.
TEST_F(DbTest, DatasetSeekReadsTheRestAsOneReadWhileOthersDelete) {
  AddItems(3000);
  TDataSet ds(db_->DefaultTransaction(), "SELECT COD, NOME FROM ITEM ORDER BY COD");
  ds.SetUpdateTable("ITEM", {"COD"});
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 256);
  TTransaction& outra = db_->Transaction("OUTRA");
  TQuery(outra, "DELETE FROM ITEM WHERE COD BETWEEN 100 AND 149 OR COD BETWEEN 1000 AND 1099").ExecSQL();
  TParams alvo;
  alvo.ByName("ALVO") = "N2000";
  ASSERT_EQ(ds.SeekFirst("L.NOME = :ALVO", alvo), TDataSet::TSeek::Found);
  EXPECT_EQ(ds.FieldByName("COD").AsInteger(), 2000);
  TQuery(outra, "DELETE FROM ITEM WHERE COD BETWEEN 500 AND 509 OR COD BETWEEN 2500 AND 2509").ExecSQL();
  ASSERT_TRUE(ds.Locate("COD", 1500));  // reads the skipped rows up to it
  ds.Delete();
  ds.Append();
  ds.SetField("COD", 5000);
  ds.SetField("NOME", "N5000");
  ds.Post();
  ds.FetchAll();
  std::vector<int> vistos;
  for (int i = 0; i < ds.RecordCount(); ++i) vistos.push_back(ds.ValueAt(i, 0).AsInteger());
  std::set<int> esperados;
  for (int c = 1; c <= 3000; ++c)
    if (!(c >= 100 && c <= 149) && !(c >= 1000 && c <= 1099) && c != 1500) esperados.insert(c);
  esperados.insert(5000);
  const std::set<int> unicos(vistos.begin(), vistos.end());
  EXPECT_EQ(vistos.size(), unicos.size()) << "a row shown twice";
  EXPECT_EQ(unicos, esperados);
  // Every row's values are its own.
  for (int i = 0; i < ds.RecordCount(); ++i)
    ASSERT_EQ(ds.ValueAt(i, 1).AsString(), "N" + std::to_string(ds.ValueAt(i, 0).AsInteger())) << i;
}

// Keys of text and numbers together, texts with the walk's own separators and
// letters outside ASCII; a match near the end reads the rest of the result; a
// dataset with no key to read rows by leaves the search to its caller.
TEST_F(DbTest, DatasetSeekByCompositeKeysAndWithoutKeys) {
  AddItems(1000);
  TQuery(db_->DefaultTransaction(), "UPDATE ITEM SET NOME = 'é:' || COD || '-' WHERE MOD(COD, 3) = 0").ExecSQL();
  TTransaction& tr = db_->DefaultTransaction();
  TDataSet ds(tr, "SELECT * FROM ITEM ORDER BY COD");
  ds.SetUpdateTable("ITEM", {"NOME", "COD"});
  ds.Open();
  ASSERT_EQ(ds.SeekFirst("L.COD >= 990", TParams()), TDataSet::TSeek::Found);
  EXPECT_EQ(ds.RecNo(), 989);
  EXPECT_FALSE(ds.CanFetchMore());  // the walk reached the end
  ASSERT_EQ(ds.RecordCount(), 1000);
  EXPECT_EQ(ds.ValueAt(989, ds.FieldIndex("NOME")).AsString(), "é:990-");
  for (int i = 0; i < 1000; i += 3) ASSERT_EQ(ds.ValueAt(i, 0).AsInteger(), i + 1) << i;
  TDataSet semChave(tr, "SELECT * FROM ITEM ORDER BY COD");
  semChave.Open();
  EXPECT_EQ(semChave.SeekFirst("L.COD = 900", TParams()), TDataSet::TSeek::Unknown);
  EXPECT_EQ(semChave.RecNo(), 0);
}

// A condition the database cannot decide for a row (a null column) does not
// hold there, before the match as after it, and the rows from the match on
// are read whatever it says of them; one the database fails on while walking
// leaves the search to the caller.
TEST_F(DbTest, DatasetSeekOverUndecidedAndFailingConditions) {
  AddItems(800);
  TQuery(db_->DefaultTransaction(), "UPDATE ITEM SET NOME = NULL WHERE MOD(COD, 2) = 0 OR COD = 601").ExecSQL();
  TTransaction& tr = db_->DefaultTransaction();
  TDataSet ds(tr, "SELECT COD, NOME FROM ITEM ORDER BY COD");
  ds.SetUpdateTable("ITEM", {"COD"});
  struct Caso {
    const char* condicao;
    int codigo;  // the row it lands on
  } casos[] = {{"L.NOME = :ALVO", 501},
               {"NOT (L.NOME <> :ALVO)", 501},
               {"L.NOME = 'N603' OR (L.COD = 601 AND L.NOME = :ALVO)", 603}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.condicao);
    ds.Open();
    TParams alvo;
    alvo.ByName("ALVO") = "N501";
    ASSERT_EQ(ds.SeekFirst(c.condicao, alvo), TDataSet::TSeek::Found);
    EXPECT_EQ(ds.FieldByName("COD").AsInteger(), c.codigo);
    EXPECT_EQ(ds.RecNo(), c.codigo - 1);
    EXPECT_LT(ds.RowsReadInOrder(), ds.RecNo());  // found by the database, not by reading on
    EXPECT_EQ(ds.RecordCount(), c.codigo - 1 + 64);  // the page from the row on, nulls too
    EXPECT_TRUE(ds.ValueAt(c.codigo, 1).IsNull());
    EXPECT_EQ(ds.ValueAt(c.codigo + 62, 0).AsInteger(), c.codigo + 63);
  }
  TParams nada;
  nada.ByName("ALVO") = "NADA";
  EXPECT_EQ(ds.SeekFirst("L.NOME = :ALVO", nada), TDataSet::TSeek::None);
  ds.First();
  EXPECT_EQ(ds.SeekFirst("CAST(L.NOME AS INTEGER) = 5", nada), TDataSet::TSeek::Unknown);
  EXPECT_EQ(ds.RecNo(), 0);
}

TEST_F(DbTest, BackupAndRestoreThroughTheServices) {
  AddItems(50);
  db_->Close();
  std::vector<std::string> lines;
  std::string fbk = dir_ + "/copia.fbk";
  BackupDatabase(params_, fbk, [&](const std::string& l) { lines.push_back(l); return true; });
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("gbak"), std::string::npos);
  TConnectionParams restored;
  restored.database = dir_ + "/restaurada.fdb";
  size_t restoreLines = 0;
  RestoreDatabase(fbk, restored, [&](const std::string&) { ++restoreLines; return true; });
  EXPECT_GT(restoreLines, 0u);
  // A restore never overwrites a database unless asked to: refused, and the
  // database opened after it still holds its rows. Opening it also waits for
  // the engine to let go of what the refused restore opened; a process that
  // ended meanwhile crashed in the engine's unloading.
  EXPECT_THROW(RestoreDatabase(fbk, restored), EDatabaseError);
  TDatabase db2(restored);
  EXPECT_EQ(Count(db2.DefaultTransaction(), "ITEM"), 50);
  db2.Close();
}

TEST_F(DbTest, ConnectionFailureShowsTheAddressNotTheCredentials) {
  TConnectionParams p;
  p.database = dir_ + "/nao-existe.fdb";
  p.password = "segredo-do-teste";
  TDatabase db(p);
  try {
    db.Open();
    FAIL() << "opened a missing database";
  } catch (const EConnectionError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find(p.database), std::string::npos) << m;
    EXPECT_EQ(m.find("segredo-do-teste"), std::string::npos) << m;
  }
}

TEST(ConnectionParams, AddressesAndLocalSettings) {
  struct Case {
    const char* address;
    const char* server;
    const char* database;
  } cases[] = {{"/dados/banco.fdb", "", "/dados/banco.fdb"},
               {"servidor:/dados/banco.fdb", "servidor", "/dados/banco.fdb"},
               {"127.0.0.1/3051:/d/b.fdb", "127.0.0.1/3051", "/d/b.fdb"},
               {"C:\\Dados\\BANCO.FDB", "", "C:\\Dados\\BANCO.FDB"}};
  for (auto& c : cases) {
    auto p = TConnectionParams::FromAddress(c.address);
    EXPECT_EQ(p.server, c.server) << c.address;
    EXPECT_EQ(p.database, c.database) << c.address;
    EXPECT_EQ(p.Address(), c.address);
  }

  std::string dir = test_support::FirebirdProcess::Instance().NewFolder("ini");
  std::string key = NewInstallationKey();
  ASSERT_TRUE(SaveInstallationKey(dir, key));
  std::string enc = EncryptSecret(key, "s3nh@");
  EXPECT_EQ(enc.find("s3nh@"), std::string::npos);
  EXPECT_EQ(DecryptSecret(key, enc).value_or(""), "s3nh@");
  EXPECT_FALSE(DecryptSecret(NewInstallationKey(), enc));
  EXPECT_FALSE(DecryptSecret(key, "s3nh@"));

  std::ofstream(dir + "/ZerIvuzozav.ini") << "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/DUNEL.FDB\r\n";
  TLocalConfig c = ReadLocalConfig(dir);
  EXPECT_EQ(c.Params().Address(), dir + "/Dados/DUNEL.FDB");  // embedded, below the program folder
  std::ofstream(dir + "/ZerIvuzozav.ini") << "[ConfiguracaoLocal]\r\nSERVIDOR=db1/3050\r\nCaminhoBanco=/srv/b.fdb\r\n"
                                          << "Usuario=ANA\r\nUsuarioBanco=DUNEL\r\nSenhaBanco=" << enc << "\r\n";
  c = ReadLocalConfig(dir);
  EXPECT_EQ(c.Params().Address(), "db1/3050:/srv/b.fdb");
  EXPECT_EQ(c.Params().EffectiveUser(), "DUNEL");  // not the last login name
  EXPECT_EQ(c.Params().EffectivePassword(), "s3nh@");
  std::ofstream(dir + "/ZerIvuzozav.ini") << "[ConfiguracaoLocal]\r\nSenhaBanco=em-claro\r\n";
  EXPECT_THROW(ReadLocalConfig(dir), EConnectionError);  // a password in the clear is refused
}

// A script run outside a transaction commits each statement on its own; what
// the engine refuses only at that commit is an error, and no transaction is
// left open behind it (the table can still be dropped).
TEST_F(DbTest, ScriptErrorsAtCommitAreRaised) {
  TTransaction& tr = db_->DefaultTransaction();
  tr.Run([&] { TQuery(tr, "INSERT INTO ITEM (COD) VALUES (1)").ExecSQL(); });
  tr.Run([&] { TQuery(tr, "INSERT INTO ITEM (COD) VALUES (2)").ExecSQL(); });
  const char* cases[] = {"ALTER TABLE ITEM ADD NOVA INTEGER NOT NULL;", "CREATE UNIQUE INDEX UX_ITEM_ATIVO ON ITEM (ATIVO);"};
  for (const char* c : cases) EXPECT_THROW(tr.ExecuteScript(c), EDatabaseError) << c;
  TTransaction& other = db_->Transaction("OUTRA");
  TQuery q(other,
           "SELECT (SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'NOVA') + "
           "(SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UX_ITEM_ATIVO') AS N FROM RDB$DATABASE");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
  q.Close();
  other.Close();
  EXPECT_NO_THROW(tr.ExecuteScript("DROP TABLE ITEM;"));
}
