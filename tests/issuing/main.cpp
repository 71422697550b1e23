#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Forms and PDF exports run headless.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the screenshots run on xcb
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
