#include "platform/ui/data_grid.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

#include "platform/db/grid_model.h"
#include "platform/ui/numeros.h"

namespace platform::ui {

namespace {

// Shows what the model's edit role holds: "1.500,50" for a number with
// decimals, "19/12/2026" for a date. Codes (whole numbers) stay as they are.
class BrazilianDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    const QVariant v = i.data(Qt::EditRole);
    switch (v.metaType().id()) {
      case QMetaType::Double:
      case QMetaType::Float:
        o->text = MostraNumero(v.toDouble(), TFormatoNumero{4, 15, true, 2});
        o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
      case QMetaType::QDate:
        o->text = MostraData(v.toDate());
        break;
      default:
        break;
    }
  }
};

}  // namespace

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
  // A click on the row already marked still chooses it: the dataset may
  // have been moved by code meanwhile.
  connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) { ClerkRow(i, -1); });
  setItemDelegate(new BrazilianDelegate(this));
}

DataGrid::~DataGrid() {
  if (dataModel_) dataModel_->CurrentMoved = nullptr;
}

void DataGrid::setModel(QAbstractItemModel* m) {
  if (dataModel_) dataModel_->CurrentMoved = nullptr;
  QTableView::setModel(m);
  dataModel_ = dynamic_cast<platform::db::TDataSetGridModel*>(m);
  if (dataModel_) {
    dataModel_->CurrentMoved = [this] { ShowDataSetRow(); };
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i, const QModelIndex& antes) { ClerkRow(i, antes.row()); });
    ShowDataSetRow();
  }
  if (!m) return;
  // Once per batch of changes, after the rows are in.
  auto later = [this] {
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
      fitPending_ = false;
      FitColumns();
    });
  };
  connect(m, &QAbstractItemModel::modelReset, this, later);
  connect(m, &QAbstractItemModel::rowsInserted, this, later);
  connect(m, &QAbstractItemModel::headerDataChanged, this, later);
  later();
}

void DataGrid::FitColumns() {
  if (!model()) return;
  for (int c = 0; c < model()->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    bool fixed = false;
    for (const GridColumn& col : columns_)
      if (col.width > 0 && ModelColumn(col.field) == c) fixed = true;
    // Wider where the header or the content needs it; never narrower than
    // the column was made (pictures drawn at fixed places keep their room).
    if (!fixed) {
      const int needed = std::max(ContentWidth(c), horizontalHeader()->sectionSizeHint(c));
      if (needed > columnWidth(c)) setColumnWidth(c, needed);
    }
  }
}

int DataGrid::ContentWidth(int column) const {
  // The rows in sight only (the first hundred while hidden or not filling the
  // view): rows out of sight may not have been read, and reading them to size
  // a column would read a long list.
  const int rows = model()->rowCount();
  const int first = std::max(0, rowAt(0));
  int last = isVisible() ? rowAt(viewport()->height() - 1) : -1;
  if (last < 0) last = std::min(rows, first + 100) - 1;
  int width = 0;
  for (int r = first; r <= last && r < rows; ++r)
    width = std::max(width, sizeHintForIndex(model()->index(r, column)).width());
  return width + (showGrid() ? 1 : 0);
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

void DataGrid::ClerkRow(const QModelIndex& index, int before) {
  if (!dataModel_ || following_ || !index.isValid() || dataModel_->Changing()) return;
  platform::db::TDataSet& ds = dataModel_->DataSet();
  const auto state = ds.State();
  if (!ds.Active()) return;
  if (state == platform::db::TDataSetState::dsInsert || state == platform::db::TDataSetState::dsEdit) {
    // A pending row is never posted by a click: the move is refused and the
    // row being edited stays marked, once the view is done with the click.
    if (before >= 0 && before != index.row())
      QTimer::singleShot(0, this, [this, before] {
        following_ = true;
        ShowRow(before);
        following_ = false;
      });
    return;
  }
  if (index.row() == ds.RecNo()) return;
  {
    struct Following {
      bool& f;
      ~Following() { f = false; }
    } guard{following_ = true};
    ds.MoveTo(index.row());
  }
  ShowDataSetRow();
}

void DataGrid::ShowDataSetRow() {
  if (!dataModel_ || following_ || dataModel_->Changing()) return;
  platform::db::TDataSet& ds = dataModel_->DataSet();
  const int row = ds.Active() ? ds.RecNo() : -1;
  if (row < 0 || row >= model()->rowCount() || row == CurrentRow()) return;
  following_ = true;
  ShowRow(row);
  following_ = false;
}

int DataGrid::CurrentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void DataGrid::ShowRow(int row) {
  const int top = rowAt(0), bottom = rowAt(viewport()->height() - 1);
  const bool jump = top >= 0 && (row < top - 1 || (bottom >= 0 && row > bottom + 1));
  selectRow(row);
  if (jump && currentIndex().isValid()) scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    Q_EMIT RowChosen(currentIndex().row());
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace platform::ui
