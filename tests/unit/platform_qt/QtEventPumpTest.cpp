// Qt's events while the program's loop waits: the pump hands over as soon
// as an event came, and a click reaches the program as a message.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "QtTestSupport.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/qt/FirmwareProgressWindow.h"
#include "platform/qt/QtDialogView.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtUi.h"

namespace {

using platform::Message;
using platform::MessageType;

// A wait that does not end early would last a minute; these bounds only
// tell the two apart.
constexpr unsigned kLongWaitMs = 60'000;
constexpr qint64 kClearlyEarlyMs = 30'000;

TEST(QtEventPumpTest, ReturnsOnceAnEventWasHandled) {
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  QElapsedTimer clock;
  clock.start();
  platform::PumpQtEvents(kLongWaitMs);
  EXPECT_TRUE(handled);
  EXPECT_LT(clock.elapsed(), kClearlyEarlyMs);
}

TEST(QtEventPumpTest, ZeroMeansNoWait) {
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  EXPECT_TRUE(qttest::ProcessEventsUntil([&] {
    platform::PumpQtEvents(0);
    return handled;
  }));
}

TEST(QtEventPumpTest, WakeFromAnotherThreadEndsTheWait) {
  platform::SystemMessageLoop loop;
  platform::InstallQtEventPump(loop);
  std::thread poster([&loop] {
    loop.PostMessage(Message{MessageType::Command, 0, 9, false});
    platform::WakeQtEventPump();
  });
  QElapsedTimer clock;
  clock.start();
  const Message message = loop.GetMessage();
  poster.join();
  EXPECT_EQ(message.id, 9u);
  EXPECT_LT(clock.elapsed(), kClearlyEarlyMs);
  loop.SetEventPump(nullptr);
}

TEST(QtEventPumpTest, AClickReachesTheProgramsLoop) {
  platform::SystemMessageLoop loop;
  platform::QtUi ui(loop);  // installs the pump
  const platform::WindowId window = loop.RegisterWindow([](const Message&) { return true; });
  auto view = ui.CreateDialog(platform::kFirmwareProgressDialog, window, loop);
  view->SetControlText(1, "&Close");
  view->EnableControl(1, true);
  view->Show();
  auto* close = static_cast<platform::QtDialogView&>(*view).Window().CloseButton();
  QTimer::singleShot(0, close, &QPushButton::click);

  // The Paint of the showing may come first.
  Message message = loop.GetMessage();
  while (message.type == MessageType::Paint) message = loop.GetMessage();
  EXPECT_EQ(message.type, MessageType::Command);
  EXPECT_EQ(message.id, 1u);
  EXPECT_EQ(message.window, window);

  // The loop's own timers go on beside Qt's events.
  loop.SetTimer(window, 5, 10);
  do {
    message = loop.GetMessage();
  } while (message.type == MessageType::Paint);
  EXPECT_EQ(message.type, MessageType::Timer);
  EXPECT_EQ(message.id, 5u);
}

}  // namespace
