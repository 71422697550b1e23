#pragma once
// Clicks where a person clicks: into a control at its middle, on a tab by
// its caption.
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace issuing_test {

inline void Clica(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

inline void ClicaAba(QTabWidget* abas, const QString& texto) {
  for (int i = 0; i < abas->count(); ++i)
    if (abas->tabText(i) == texto) QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center());
}

}  // namespace issuing_test
