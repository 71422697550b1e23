#pragma once
// A table model over a dataset for grids: it shows the rows read so far and
// asks the dataset for the next page when the grid scrolls to the end, so a
// large table shows its first page without being read whole.
#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "platform/db/dataset.h"

namespace platform::db {

struct TGridColumn {
  std::string field;    // dataset column
  std::string caption;  // header text
};

class TDataSetGridModel : public QAbstractTableModel {
public:
  // Without columns every column of the dataset is shown under its own name.
  explicit TDataSetGridModel(TDataSet& ds, std::vector<TGridColumn> columns = {}, QObject* parent = nullptr);
  ~TDataSetGridModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The dataset column shown in a grid column (for sorting by a fixed list).
  std::string FieldOf(int column) const;
  TDataSet& DataSet() const { return ds_; }
  // Told after the dataset's current row may have moved (a move, a new
  // result, rows in or out), so a grid can show the dataset's row.
  std::function<void()> CurrentMoved;
  // True between the announcement of a change of rows and its end: a grid's
  // own moves then are the view's, not the clerk's.
  bool Changing() const { return changing_; }

private:
  void Changed(TDataSetChange change, bool before, int first, int last);
  std::vector<TGridColumn> Columns() const;

  TDataSet& ds_;
  std::vector<TGridColumn> columns_;
  int listener_ = 0;
  bool changing_ = false;
};

}  // namespace platform::db
