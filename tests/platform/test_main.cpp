#include <gtest/gtest.h>

#include <QApplication>

#include "platform/web_start.h"

// Qt widgets need an application; tests run without a display.
int main(int argc, char** argv) {
  mzws::platform::prepareWebEngine();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
