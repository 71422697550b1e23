#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/report/lsan_suppressions.h"

int main(int argc, char** argv) {
  // PDF exports run headless; no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
