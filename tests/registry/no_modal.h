#pragma once
// Answering the modal windows a registration screen opens, as a person does:
// the step runs once the window is up, then the screen goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace registry_test {

// Runs `acao` on the modal window that the next step opens, then lets that
// step go on. It waits for the window as long as a loaded machine needs (a
// minute at most).
inline void NoModal(std::function<void(QWidget&)> acao) {
  auto* t = new QTimer;
  auto voltas = std::make_shared<int>(0);
  QObject::connect(t, &QTimer::timeout, [t, voltas, acao] {
    QWidget* m = QApplication::activeModalWidget();
    if ((!m || !m->isVisible()) && ++*voltas < 3000) return;
    t->stop();
    t->deleteLater();
    ASSERT_NE(m, nullptr) << "no modal window";
    acao(*m);
  });
  t->start(20);
}

}  // namespace registry_test
