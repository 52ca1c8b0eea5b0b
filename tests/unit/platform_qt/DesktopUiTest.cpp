// Making the desktop UI as main() does: the application it owns, the C
// library's locale left as the program set it, and Qt's pump on the loop.
// A test program of its own: it makes the process's QApplication itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <clocale>
#include <cstdlib>

#include "platform/qt/DesktopUi.h"

namespace {

TEST(DesktopUiTest, OwnsTheApplicationKeepsTheLocaleAndPumpsQt) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt would take every category from the environment; the program keeps
  // numbers in the "C" locale.
  ::setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C");
  const std::string before = std::setlocale(LC_ALL, nullptr);

  platform::SystemMessageLoop loop;
  {
    const std::unique_ptr<platform::QtUi> ui = platform::MakeDesktopUi("/opt/downloader/downloader", loop);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    EXPECT_EQ(QCoreApplication::arguments(), QStringList{QStringLiteral("/opt/downloader/downloader")});
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    // While the loop waits for its timer, Qt's events are handled.
    bool qtEventHandled = false;
    QTimer::singleShot(0, [&] { qtEventHandled = true; });
    const platform::WindowId window = loop.RegisterWindow([](const platform::Message&) { return true; });
    loop.SetTimer(window, 1, 50);
    EXPECT_EQ(loop.GetMessage().type, platform::MessageType::Timer);
    EXPECT_TRUE(qtEventHandled);
  }
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  ::unsetenv("LC_ALL");
}

}  // namespace
