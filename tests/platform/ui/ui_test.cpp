// The shared widgets, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "platform/ui/alert_window.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/tabbed_mdi_area.h"
#include "platform/ui/tile_panel.h"

namespace {

using namespace platform::ui;

// Q_OBJECT in a .cpp file is why ui_test.moc is included at the end. The three classes give the
// search by type one base, one class derived from it and one stranger.
class Lista : public QWidget {
  Q_OBJECT
};
class ListaFilha : public Lista {
  Q_OBJECT
};
class Outra : public QWidget {
  Q_OBJECT
};

// The stranger goes in first, as a permanent child, so a search that took the first window would
// return fixa instead of a.
TEST(TabbedMdiArea, FindsActivatesAndClosesNewestFirst) {
  TabbedMdiArea area;
  area.resize(800, 600);
  area.show();
  auto* fixa = new Outra;
  auto* a = new ListaFilha;
  area.AddChild(fixa, true);
  area.AddChild(a);
  EXPECT_EQ(area.FindChildOf<Lista>(), a);  // a derived class counts
  EXPECT_EQ(area.FindChildOf<ListaFilha>(), a);
  EXPECT_TRUE(area.Activate(fixa));
  EXPECT_EQ(area.activeSubWindow()->widget(), fixa);
  QWidget solta;
  // solta was never added to the area, so there is no window to bring forward and the answer is
  // false.
  EXPECT_FALSE(area.Activate(&solta));

  std::vector<QString> ordem;
  QObject::connect(a, &QObject::destroyed, [&] { ordem.push_back("a"); });
  // The predicate names the windows to keep: fixa stays, minimised, and a is destroyed.
  area.CloseAll([fixa](QWidget* w) { return w == fixa; });
  // No event loop runs here, so a deletion put off by deleteLater happens only when its event is
  // sent by hand; the list of destroyed windows is read right after.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ordem, std::vector<QString>{"a"});
  ASSERT_EQ(area.subWindowList().size(), 1);
  EXPECT_TRUE(area.subWindowList()[0]->isMinimized());  // kept, minimised
  area.Activate(fixa);
  area.subWindowList()[0]->close();  // a permanent child is only minimised
  ASSERT_EQ(area.subWindowList().size(), 1);
  EXPECT_TRUE(area.subWindowList()[0]->isMinimized());
}

// A tile is found by its key, its lines are joined by a line break, and the click signal carries
// the key. The group without tiles must leave no caption on screen.
TEST(TilePanel, GroupsShowOnlyWithTilesAndClicksReportTheTile) {
  TilePanel p;
  p.SetTitle("Halvorin - CTe/MDFe");
  const int vazio = p.AddGroup("Vazio");
  const int g = p.AddGroup("Emissão");
  (void)vazio;
  p.AddTile(g, "cte", {"Emissão", "CT"}, true, Qt::darkGreen);
  QToolButton* pequeno = p.AddTile(g, "x", {"X"}, false, Qt::blue);
  p.show();
  QSignalSpy spy(&p, &TilePanel::TileClicked);
  QTest::mouseClick(p.Tile("cte"), Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toString(), "cte");
  EXPECT_EQ(p.Tile("cte")->text(), "Emissão\nCT");
  EXPECT_GT(p.Tile("cte")->width(), pequeno->width());
  QStringList visiveis;
  // isVisible also depends on the parents, so this only means something after p.show(). The
  // panel's title is skipped, leaving the group captions.
  for (QLabel* l : p.findChildren<QLabel*>())
    if (l->isVisible() && l->text() != p.Title()) visiveis << l->text();
  EXPECT_EQ(visiveis, QStringList{"Emissão"});
}

TEST(DataGrid, ShowsNamedColumnsInOrderAndReportsEnter) {
  QStandardItemModel m(2, 3);
  m.setHorizontalHeaderLabels({"CNPJ_EMP", "COD_EMP", "RAZAO_EMP"});
  m.setItem(1, 1, new QStandardItem("2"));
  DataGrid g;
  g.setModel(&m);
  g.SetColumns({{"COD_EMP", "Código", 60}, {"RAZAO_EMP", "Razão Social", 250}});
  EXPECT_TRUE(g.isColumnHidden(0));
  // logicalIndex goes from the place on screen to the model column: COD_EMP is column 1 in the
  // model but stands first.
  EXPECT_EQ(g.horizontalHeader()->logicalIndex(0), 1);
  // A width of 0 does not hide a column: CNPJ_EMP, hidden by the previous call for not being
  // listed, comes back in third place.
  g.SetColumns({{"COD_EMP", "Código", 60}, {"RAZAO_EMP", "Razão Social", 250}, {"CNPJ_EMP", "CNPJ", 0}});
  EXPECT_FALSE(g.isColumnHidden(0));
  EXPECT_EQ(g.horizontalHeader()->logicalIndex(2), 0);
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Código");
  EXPECT_EQ(g.columnWidth(2), 250);
  // The field name is found whatever its case, although the model's header now holds the caption.
  EXPECT_EQ(g.ModelColumn("razao_emp"), 2);
  g.SetColumns({{"COD_EMP", "Cód.", 0}});  // the field names survive the captions
  EXPECT_EQ(g.ModelColumn("COD_EMP"), 1);

  g.show();
  // Enter reports the current row, so one must be set before the key; row 1 tells a real answer
  // from a default 0.
  g.setCurrentIndex(m.index(1, 1));
  QSignalSpy spy(&g, &DataGrid::RowChosen);
  QTest::keyClick(&g, Qt::Key_Return);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST(AlertWindow, ShowsAndGoesAway) {
  QWidget pai;
  pai.resize(600, 400);
  pai.show();
  QPointer<AlertWindow> w = AlertWindow::Show(&pai, "Aviso", "Texto do aviso", 50);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->findChild<QLabel*>("text")->text(), "Texto do aviso");
  // QPointer turns null when the window is destroyed, so this waits for its deletion and not just
  // for its hiding. The wait ends as soon as that happens; 60000 ms is only the ceiling.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
}

}  // namespace

#include "ui_test.moc"
