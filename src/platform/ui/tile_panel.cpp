#include "platform/ui/tile_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform::ui {

namespace {
constexpr int kTileSize = 120;
constexpr int kTileGap = 8;
}  // namespace

TilePanel::TilePanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  title_ = new QLabel(this);
  QFont f = title_->font();
  f.setPointSize(f.pointSize() + 10);
  title_->setFont(f);
  layout->addWidget(title_);
  row_ = new QHBoxLayout;
  row_->setSpacing(32);
  row_->addStretch(1);
  layout->addLayout(row_);
  layout->addStretch(1);
}

void TilePanel::SetTitle(const QString& title) { title_->setText(title); }
QString TilePanel::Title() const { return title_->text(); }

int TilePanel::AddGroup(const QString& caption) {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(caption, box);
  QFont f = label->font();
  f.setPointSize(f.pointSize() + 2);
  label->setFont(f);
  v->addWidget(label);
  auto* tiles = new QWidget(box);
  auto* grid = new QGridLayout(tiles);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kTileGap);
  v->addWidget(tiles);
  v->addStretch(1);
  row_->insertWidget(row_->count() - 1, box, 0, Qt::AlignTop);
  box->hide();
  groups_.push_back({box, tiles, 0});
  return static_cast<int>(groups_.size()) - 1;
}

QToolButton* TilePanel::AddTile(int group, const QString& id, const QStringList& lines, bool large,
                                const QColor& color, const QIcon& icon) {
  Group& g = groups_.at(static_cast<size_t>(group));
  auto* grid = static_cast<QGridLayout*>(g.tiles->layout());
  auto* tile = new QToolButton(g.tiles);
  tile->setObjectName(id);
  tile->setText(lines.join('\n'));
  tile->setIcon(icon);
  tile->setIconSize(QSize(64, 64));
  tile->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
  tile->setFixedSize(large ? 2 * kTileSize + kTileGap : kTileSize, kTileSize);
  QFont f = tile->font();
  f.setPointSize(f.pointSize() + (large ? 6 : 2));
  tile->setFont(f);
  tile->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none; }"
                                     "QToolButton:hover { border: 2px solid white; }"
                                     "QToolButton:disabled { background: #9e9e9e; }")
                          .arg(color.name()));
  // Two small tiles or one large tile per row.
  int cell = 0;
  for (int i = 0; i < grid->count(); ++i) {
    int r, c, rs, cs;
    grid->getItemPosition(i, &r, &c, &rs, &cs);
    cell = std::max(cell, r * 2 + c + cs);
  }
  if (large && cell % 2) ++cell;
  grid->addWidget(tile, cell / 2, cell % 2, 1, large ? 2 : 1);
  connect(tile, &QToolButton::clicked, this, [this, id] { Q_EMIT TileClicked(id); });
  ++g.count;
  g.box->show();
  return tile;
}

QToolButton* TilePanel::Tile(const QString& id) const { return findChild<QToolButton*>(id); }

}  // namespace platform::ui
