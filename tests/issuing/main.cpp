#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/ui/aplicacao.h"
#include "platform/ui/digitacao.h"

int main(int argc, char** argv) {
  // Forms and PDF exports run headless.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the screenshots run on xcb
  // The programs' own application: its top and its typing rules.
  platform::ui::TAplicacao app(argc, argv);
  platform::ui::InstalaDigitacao(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
