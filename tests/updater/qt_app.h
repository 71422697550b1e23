#pragma once
// The one application object of a test process (offscreen unless a display is asked for).
#include <QApplication>

#include <cstdlib>

namespace updater_test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "updater_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace updater_test
