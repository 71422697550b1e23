#pragma once
// Closes the next print preview as soon as it shows, after handing it to a check.
#include <functional>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include "platform/report/report.h"

namespace report_test {

inline void CloseNextPreview(std::function<void(QPrintPreviewDialog&)> check) {
  platform::report::EnsureApplication();
  auto* timer = new QTimer(qApp);  // owned by the application, deleted below
  QObject::connect(timer, &QTimer::timeout, [timer, check] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QPrintPreviewDialog*>(w);
      if (!dlg || !dlg->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      check(*dlg);
      dlg->reject();
      return;
    }
  });
  timer->start(50);
}

inline int PreviewPages(QPrintPreviewDialog& dlg) {
  auto* w = dlg.findChild<QPrintPreviewWidget*>();
  return w ? w->pageCount() : -1;
}

}  // namespace report_test
