#include "platform/ui/tabbed_mdi_area.h"

#include <QEvent>
#include <QTabBar>

namespace platform::ui {

TabbedMdiArea::TabbedMdiArea(QWidget* parent) : QMdiArea(parent) {
  setViewMode(QMdiArea::TabbedView);
  setTabsClosable(true);
  setTabsMovable(true);
  setDocumentMode(true);
  connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { ShowCloseOnActiveTabOnly(); });
}

QMdiSubWindow* TabbedMdiArea::FindChild(const std::function<bool(QWidget*)>& match) const {
  for (QMdiSubWindow* sub : subWindowList())
    if (sub->widget() && match(sub->widget())) return sub;
  return nullptr;
}

QMdiSubWindow* TabbedMdiArea::AddChild(QWidget* widget, bool permanent) {
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  QMdiSubWindow* sub = addSubWindow(widget);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setProperty("permanent", permanent);
  sub->setWindowTitle(widget->windowTitle());
  connect(widget, &QWidget::windowTitleChanged, sub, &QMdiSubWindow::setWindowTitle);
  sub->showMaximized();
  setActiveSubWindow(sub);
  ShowCloseOnActiveTabOnly();
  return sub;
}

bool TabbedMdiArea::Activate(QWidget* widget) {
  for (QMdiSubWindow* sub : subWindowList()) {
    if (sub->widget() != widget) continue;
    if (sub->isMinimized()) sub->showMaximized();
    setActiveSubWindow(sub);
    return true;
  }
  return false;
}

void TabbedMdiArea::CloseAll(const std::function<bool(QWidget*)>& keep) {
  const QList<QMdiSubWindow*> subs = subWindowList(QMdiArea::CreationOrder);
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    QMdiSubWindow* sub = *it;
    if (keep && sub->widget() && keep(sub->widget()))
      sub->showMinimized();
    else
      sub->close();
  }
}

bool TabbedMdiArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (sub && sub->property("permanent").toBool()) {
      event->ignore();
      sub->showMinimized();
      return true;
    }
  }
  return QMdiArea::eventFilter(watched, event);
}

void TabbedMdiArea::ShowCloseOnActiveTabOnly() {
  QTabBar* bar = findChild<QTabBar*>();
  if (!bar) return;
  for (int i = 0; i < bar->count(); ++i) {
    for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
      if (QWidget* button = bar->tabButton(i, side)) button->setVisible(i == bar->currentIndex());
  }
}

}  // namespace platform::ui
