#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>

// Qt widgets need an application; tests run without a display.
int main(int argc, char** argv) {
  // The web engine refuses to run as root with its sandbox; normal users keep it.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
