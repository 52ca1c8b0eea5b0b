/*
 * Starts the X server, points Qt at it through the environment and only then makes the
 * application; teardown runs the other way round. Googletest owns and deletes the one environment
 * object, which is created on the first call of Desktop(). If the server has a problem there is no
 * application, so tests check Problem() before they make widgets or take screenshots.
 */
#include "DesktopEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QScreen>

void DesktopEnvironment::SetUp() {
  server = std::make_unique<test_support::XvfbServer>();
  if (!server->Problem().empty()) return;
  // QApplication reads both variables in its constructor, so they have to be set before it.
  qputenv("DISPLAY", server->Display().c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  application = std::make_unique<QApplication>(argc_, arguments_);
}

void DesktopEnvironment::TearDown() {
  // The application closes its X connection while the server still runs.
  application.reset();
  server.reset();
}

DesktopEnvironment& Desktop() {
  static DesktopEnvironment* const environment =
      static_cast<DesktopEnvironment*>(::testing::AddGlobalTestEnvironment(new DesktopEnvironment));
  return *environment;
}

namespace {

// Registered while the program starts, before the tests run.
const DesktopEnvironment& registered = Desktop();

}  // namespace

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void Screenshot(const std::string& name) {
  Pump();
  const QString folder = QStringLiteral(SCREENSHOT_DIR);
  QDir().mkpath(folder);
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(folder + "/desktop-" + QString::fromStdString(name) + ".png", "PNG")) << name;
}
