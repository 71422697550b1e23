#include "platform/ui/data_grid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace platform::ui {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) Q_EMIT RowChosen(i.row());
  });
}

int DataGrid::ModelColumn(const QString& field) const {
  if (!model()) return -1;
  for (int c = 0; c < model()->columnCount(); ++c) {
    const QString name = model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
    const QString shown = model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    if (name.compare(field, Qt::CaseInsensitive) == 0 ||
        (name.isEmpty() && shown.compare(field, Qt::CaseInsensitive) == 0))
      return c;
  }
  return -1;
}

void DataGrid::SetColumns(std::vector<GridColumn> columns) {
  columns_ = std::move(columns);
  ApplyColumns();
}

void DataGrid::ApplyColumns() {
  if (!model() || columns_.empty()) return;
  QHeaderView* header = horizontalHeader();
  // Remember the field names before the captions replace the header texts.
  for (int c = 0; c < model()->columnCount(); ++c) {
    if (model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().isEmpty())
      model()->setHeaderData(c, Qt::Horizontal, model()->headerData(c, Qt::Horizontal), Qt::UserRole);
    setColumnHidden(c, true);
  }
  int visual = 0;
  for (const GridColumn& col : columns_) {
    const int c = ModelColumn(col.field);
    if (c < 0) continue;
    model()->setHeaderData(c, Qt::Horizontal, col.caption, Qt::DisplayRole);
    setColumnHidden(c, false);
    header->moveSection(header->visualIndex(c), visual++);
    if (col.width > 0) setColumnWidth(c, col.width);
  }
}

int DataGrid::CurrentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    Q_EMIT RowChosen(currentIndex().row());
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace platform::ui
