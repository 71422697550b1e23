#pragma once
// A registration window as the clerk has it in front of him.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace registry_test {

// `janela` at 1100×760, shown and active (awaited as long as a loaded
// machine needs, a minute at most), kept when it is closed.
inline ::testing::AssertionResult Ativa(QWidget& janela) {
  janela.setAttribute(Qt::WA_DeleteOnClose, false);
  janela.resize(1100, 760);
  janela.show();
  janela.activateWindow();
  if (QTest::qWaitForWindowActive(&janela, 60000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << janela.objectName().toStdString() << " did not become active";
}

}  // namespace registry_test
