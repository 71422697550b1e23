/*
 * Shows a small framed notice in the bottom right corner of its parent, or of a fixed 800 by 600
 * area without one, and closes it after a delay.
 */
#include "platform/ui/alert_window.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::ui {

AlertWindow::AlertWindow(QWidget* parent, const QString& caption, const QString& text)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  // Closing frees the window, so the pointer returned by Show must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setStyleSheet(QStringLiteral("QFrame { background: #ffffff; } QLabel#caption { font-weight: bold; }"));
  auto* layout = new QVBoxLayout(this);
  auto* c = new QLabel(caption, this);
  c->setObjectName(QStringLiteral("caption"));
  auto* t = new QLabel(text, this);
  t->setObjectName(QStringLiteral("text"));
  t->setWordWrap(true);
  layout->addWidget(c);
  layout->addWidget(t);
  setFixedWidth(320);
  // Runs after the width is fixed, because Show positions the window by its resulting height.
  adjustSize();
}

AlertWindow* AlertWindow::Show(QWidget* parent, const QString& caption, const QString& text,
                               int milliseconds) {
  auto* w = new AlertWindow(parent, caption, text);
  const QRect area = parent ? QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()) : QRect(0, 0, 800, 600);
  w->move(area.right() - w->width() - 16, area.bottom() - w->height() - 16);
  w->show();
  // With `w` as context, the timer does nothing if the window is already gone.
  QTimer::singleShot(milliseconds, w, &QWidget::close);
  return w;
}

}  // namespace platform::ui
