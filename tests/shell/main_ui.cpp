// Widget tests run offscreen unless a display is asked for, in the
// application the programs run in.
#include <gtest/gtest.h>

#include "platform/ui/aplicacao.h"
#include "platform/ui/digitacao.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The programs' own application: its top and its typing rules.
  platform::ui::TAplicacao app(argc, argv);
  platform::ui::InstalaDigitacao(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
