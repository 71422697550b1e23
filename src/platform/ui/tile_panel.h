#pragma once
// A panel of tiles in titled groups: each tile is a large button with one or
// more lines of text; large tiles are twice as wide. Groups without tiles are
// not shown.
#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace platform::ui {

class TilePanel : public QWidget {
  Q_OBJECT
public:
  explicit TilePanel(QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  QString Title() const;

  // Adds a group at the end; its index is the one AddTile takes.
  int AddGroup(const QString& caption);
  // Adds a tile to a group; `id` comes back in TileClicked.
  QToolButton* AddTile(int group, const QString& id, const QStringList& lines, bool large,
                       const QColor& color, const QIcon& icon = {});
  QToolButton* Tile(const QString& id) const;

Q_SIGNALS:
  void TileClicked(const QString& id);

private:
  struct Group {
    QWidget* box;
    QWidget* tiles;
    int count = 0;
  };
  QLabel* title_;
  QHBoxLayout* row_;
  std::vector<Group> groups_;
};

}  // namespace platform::ui
