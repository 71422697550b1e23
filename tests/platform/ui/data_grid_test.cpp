// The grid over a real dataset of an embedded Firebird database: the row the
// grid marks and the dataset's current row are one, whichever side moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/grid_model.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/ui/data_grid.h"
#include "support/firebird/firebird_test.h"

namespace {

using namespace platform::db;

class GradeDataSet : public ::testing::Test {
protected:
  void SetUp() override {
    TConnectionParams p;
    p.database = test_support::FirebirdProcess::Instance().NewFolder("grade") + "/grade.fdb";
    TCreateOptions o;
    o.forcedWrites = false;
    CreateDatabase(p, o);
    db_ = std::make_unique<TDatabase>(p);
    db_->Open();
    auto& tr = db_->DefaultTransaction();
    tr.ExecuteScript("CREATE TABLE ITEM (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)); COMMIT;");
    tr.Run([&] {
      TQuery q(tr, "INSERT INTO ITEM (COD, NOME) VALUES (:COD, :NOME)");
      for (int i = 1; i <= 6; ++i) {
        q.ParamByName("COD") = i;
        q.ParamByName("NOME") = "ITEM " + std::to_string(i);
        q.ExecSQL();
      }
    });
    ds_ = std::make_unique<TDataSet>(tr, "SELECT COD, NOME FROM ITEM ORDER BY COD");
    ds_->SetUpdateTable("ITEM", {"COD"});
    ds_->Open();
    grade_ = std::make_unique<platform::ui::DataGrid>();
    grade_->setModel(new TDataSetGridModel(*ds_, {{"COD", "Código"}, {"NOME", "Nome"}}, grade_.get()));
    grade_->resize(400, 300);
    grade_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grade_.get()));
  }
  void TearDown() override {
    grade_.reset();
    ds_.reset();
    db_.reset();
  }
  // A click on the middle of a row's first cell, as a person clicks.
  void ClicaLinha(int linha) {
    const QRect r = grade_->visualRect(grade_->model()->index(linha, 0));
    QTest::mouseClick(grade_->viewport(), Qt::LeftButton, {}, r.center());
  }
  std::string Nome(int cod) {
    TQuery q(db_->DefaultTransaction(), "SELECT NOME FROM ITEM WHERE COD = " + std::to_string(cod));
    q.Open();
    return q.FieldByName("NOME").AsString();
  }

  std::unique_ptr<TDatabase> db_;
  std::unique_ptr<TDataSet> ds_;
  std::unique_ptr<platform::ui::DataGrid> grade_;
};

// The dataset moved by code (a search, a lookup's choice): the grid marks its row.
TEST_F(GradeDataSet, MarksTheRowTheDataSetMovesTo) {
  for (const int linha : {3, 0, 5}) {
    ds_->MoveTo(linha);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grade_->CurrentRow() == linha; }, 5000));
    const auto marcadas = grade_->selectionModel()->selectedRows();
    ASSERT_EQ(marcadas.size(), 1);
    EXPECT_EQ(marcadas[0].row(), linha);
  }
  ClicaLinha(2);  // and the clerk's click moves the dataset
  EXPECT_EQ(ds_->RecNo(), 2);
  EXPECT_EQ(ds_->FieldByName("COD").AsInteger(), 3);
}

// A row being edited: a click on another row neither moves the dataset nor
// posts the pending change, and the row marked stays the one being edited.
TEST_F(GradeDataSet, AClickElsewhereLeavesThePendingRowMarkedAndPending) {
  ds_->MoveTo(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grade_->CurrentRow() == 1; }, 5000));
  ds_->Edit();
  ds_->SetField("NOME", "MUDADO");
  ClicaLinha(4);
  QApplication::processEvents();
  EXPECT_EQ(ds_->State(), TDataSetState::dsEdit);
  EXPECT_EQ(ds_->RecNo(), 1);
  EXPECT_EQ(ds_->FieldByName("NOME").AsString(), "MUDADO");
  EXPECT_EQ(Nome(2), "ITEM 2");  // not posted
  EXPECT_TRUE(QTest::qWaitFor([&] { return grade_->CurrentRow() == 1; }, 5000));
  const auto marcadas = grade_->selectionModel()->selectedRows();
  ASSERT_EQ(marcadas.size(), 1);
  EXPECT_EQ(marcadas[0].row(), 1);
  ds_->Cancel();
}

}  // namespace
