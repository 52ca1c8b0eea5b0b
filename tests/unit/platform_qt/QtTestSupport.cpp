/*
 * Keeps one QApplication alive for the whole test run and gives the tests screenshots, a bounded
 * wait on Qt's events and the current modal box. The helpers need that application, so it is
 * registered with GoogleTest during static initialization, ahead of the first test.
 */
#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <memory>

#include "platform/qt/QtEventPump.h"

namespace qttest {
namespace {

// The test program's QApplication, made before the first test and gone
// after the last.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Has to come before QApplication is made, which picks its platform then. A platform set from
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, arguments_);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { application_.reset(); }

 private:
  char name_[16] = "platform_qt";
  // QApplication goes on referring to these, so they are members declared before it.
  char* arguments_[2] = {name_, nullptr};
  int argc_ = 1;
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

// Returns the path of the PNG, or an empty string if the folder or the file could not be written.
std::string SaveScreenshot(QWidget& widget, const std::string& name) {
  const QString folder = QStringLiteral(SCREENSHOT_DIR);
  if (!QDir().mkpath(folder)) return {};
  const QString path = folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
  return widget.grab().save(path, "PNG") ? path.toStdString() : std::string();
}

// A condition that holds at the start returns at once, with no events handled. At the limit it is
// tested one last time.
bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  while (!condition()) {
    if (deadline.hasExpired()) return condition();
    platform::PumpQtEvents(20);
  }
  return true;
}

QWidget* ActiveModalBox() { return QApplication::activeModalWidget(); }

}  // namespace qttest
