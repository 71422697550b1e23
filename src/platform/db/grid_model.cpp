/*
 * Presents a dataset to Qt views as a table, holding no rows of its own. Counts and values are
 * read from the dataset on demand, while its change events arrive through a listener and Changed
 * turns them into the begin and end calls Qt requires. The listener is registered on construction
 * and removed on destruction, so the dataset must outlive the model.
 */
#include "platform/db/grid_model.h"

namespace platform::db {

TDataSetGridModel::TDataSetGridModel(TDataSet& ds, std::vector<TGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), ds_(ds), columns_(std::move(columns)) {
  listener_ = ds_.AddListener([this](TDataSetChange c, bool before, int first, int last) { Changed(c, before, first, last); });
}

TDataSetGridModel::~TDataSetGridModel() { ds_.RemoveListener(listener_); }

std::vector<TGridColumn> TDataSetGridModel::Columns() const {
  // Without configured columns the list is rebuilt from the dataset on each call, so it follows
  // whatever fields the dataset has at that moment.
  if (!columns_.empty()) return columns_;
  std::vector<TGridColumn> all;
  for (int i = 0; i < ds_.FieldCount(); ++i) all.push_back({ds_.FieldName(i), ds_.FieldName(i)});
  return all;
}

std::string TDataSetGridModel::FieldOf(int column) const {
  auto cols = Columns();
  return (column >= 0 && column < static_cast<int>(cols.size())) ? cols[static_cast<size_t>(column)].field : std::string();
}

int TDataSetGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ds_.RecordCount();
}

int TDataSetGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

QVariant TDataSetGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  int col = ds_.FieldIndex(FieldOf(index.column()));
  TValue v = ds_.ValueAt(index.row(), col);
  // Editors get the typed value, while display gets its text form.
  if (role == Qt::EditRole) return v.AsVariant();
  return QString::fromStdString(v.AsString());
}

QVariant TDataSetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row headers count from 1: section 0 shows 1.
  if (orientation == Qt::Vertical) return section + 1;
  auto cols = Columns();
  if (section < 0 || section >= static_cast<int>(cols.size())) return {};
  return QString::fromStdString(cols[static_cast<size_t>(section)].caption);
}

bool TDataSetGridModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && ds_.CanFetchMore();
}

void TDataSetGridModel::fetchMore(const QModelIndex& parent) {
  // No insert signals here: Changed sends them when the dataset reports the new rows.
  if (!parent.isValid()) ds_.FetchMore(256);
}

void TDataSetGridModel::Changed(TDataSetChange change, bool before, int first, int last) {
  switch (change) {
    case TDataSetChange::Reset:
      // Set before the Qt call, so slots run by beginResetModel already see Changing() true and
      // those run by endResetModel see it false.
      changing_ = before;
      if (before) beginResetModel(); else endResetModel();
      break;
    case TDataSetChange::RowsInserted:
      changing_ = before;
      if (before) beginInsertRows(QModelIndex(), first, last); else endInsertRows();
      break;
    case TDataSetChange::RowsRemoved:
      changing_ = before;
      if (before) beginRemoveRows(QModelIndex(), first, last); else endRemoveRows();
      break;
    case TDataSetChange::RowChanged:
      // With no columns the right-hand index would be column -1, which is invalid, so nothing is
      // emitted.
      if (!before && columnCount() > 0) Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
      break;
    case TDataSetChange::CurrentChanged:
      break;
  }
  // Runs after the end call above, when the view's row count matches the dataset again and a row
  // can be selected.
  if (!before && CurrentMoved) CurrentMoved();
}

}  // namespace platform::db
