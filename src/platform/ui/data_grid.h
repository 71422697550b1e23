#pragma once
// A read-only grid over a data model (a query model of the data layer):
// whole rows selected, alternating row colours, the columns named by field.
#include <QString>
#include <QTableView>
#include <vector>

namespace platform::db {
class TDataSetGridModel;
}

namespace platform::ui {

struct GridColumn {
  QString field;    // the model's column, as its header names it
  QString caption;  // shown in the header
  int width = 0;    // 0 stretches or keeps the default
};

class DataGrid : public QTableView {
  Q_OBJECT
public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // Shows only `columns`, in that order, under their captions. Call after
  // setModel and again whenever the model's columns change.
  void SetColumns(std::vector<GridColumn> columns);
  // The model column of a field, -1 when the model has none.
  int ModelColumn(const QString& field) const;
  // The model row of the current row, -1 when none.
  int CurrentRow() const;
  // Makes `row` current. A jump from out of sight shows it at the top, the
  // rows after it below, rather than at the bottom of rows a list may not
  // have read; a step to the next or previous row scrolls as usual.
  void ShowRow(int row);
  // Numbers are shown the Brazilian way and dates as dd/mm/yyyy; the
  // columns take the width of their header and content when rows come.
  // Over a dataset's grid model the grid and the dataset keep one current
  // row: the row the clerk clicks or reaches with the keys becomes the
  // dataset's (while it is browsed: a pending row is never posted by a
  // click, and stays the row marked), and a move of the dataset is shown. Whatever acts on the
  // dataset's current row thus acts on the row the clerk sees chosen.
  void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
  // Enter or a double click on a row.
  void RowChosen(int row);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The clerk marked `index` (`before`: the row marked until then, -1 when unknown).
  void ClerkRow(const QModelIndex& index, int before);
  void ShowDataSetRow();
  void ApplyColumns();
  void FitColumns();
  int ContentWidth(int column) const;
  std::vector<GridColumn> columns_;
  bool fitPending_ = false;
  platform::db::TDataSetGridModel* dataModel_ = nullptr;
  bool following_ = false;
};

}  // namespace platform::ui
