#pragma once
// Typing across a form as a clerk does: Tab from the box that holds the
// caret into the next one, and the text typed there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <utility>
#include <vector>

namespace test_support {

// For each (box, text) in turn: Tab, the caret must then be in `box`, and
// `text` is typed into it.
inline ::testing::AssertionResult TabEDigita(const std::vector<std::pair<const char*, const char*>>& caixas) {
  for (const auto& [caixa, texto] : caixas) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* w = QApplication::focusWidget();
    if (!w) return ::testing::AssertionFailure() << "nothing holds the caret where " << caixa << " should";
    if (w->objectName() != QLatin1String(caixa))
      return ::testing::AssertionFailure() << "Tab went to " << w->objectName().toStdString() << ", not " << caixa;
    QTest::keyClicks(w, QString::fromUtf8(texto));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
