// A modal box runs on the program's loop: the other windows go on, messages
// for no window wait for the caller, and the end of the loop ends the box.
#include <gtest/gtest.h>

#include <QDialog>
#include <vector>

#include "QtTestSupport.h"
#include "platform/qt/ModalOnLoop.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace {

using platform::Message;
using platform::MessageType;

// Runs a bare QDialog through RunModalOnLoop on a virtual loop. That call returns only when the
// box has ended, so each test schedules the closing or quitting beforehand with CallAt or PostAt.
// The checks after the call read its result and take what is left from the same loop.
class ModalOnLoopTest : public ::testing::Test {
 protected:
  platform::VirtualMessageLoop loop;
  QDialog box;
};

TEST_F(ModalOnLoopTest, OtherWindowsKeepTheirTimersWhileTheBoxIsOpen) {
  int ticks = 0;
  const platform::WindowId dialog = loop.RegisterWindow([&](const Message& message) {
    if (message.type == MessageType::Timer) ++ticks;
    return true;
  });
  loop.SetTimer(dialog, 5, 1000);
  bool modalWhileOpen = false;
  // Due at 1000, 2000, 3000, 4000 and 5000 ms, the timer fires five times before this closes the
  // box, half a period short of a sixth.
  loop.CallAt(5500, [&] {
    modalWhileOpen = qttest::ActiveModalBox() == &box;
    box.done(7);
  });

  EXPECT_EQ(platform::RunModalOnLoop(box, loop), 7);
  EXPECT_TRUE(modalWhileOpen);
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(ModalOnLoopTest, MessagesForNoWindowWaitInOrderForTheCaller) {
  loop.PostMessage(Message{MessageType::Command, 0, 41, false});
  // One message is queued before the box opens and one arrives while it is open; both must come
  // out afterwards, 41 before 42.
  loop.PostAt(200, Message{MessageType::Command, 0, 42, false});
  loop.CallAt(300, [&] { box.accept(); });

  EXPECT_EQ(platform::RunModalOnLoop(box, loop), QDialog::Accepted);
  EXPECT_EQ(loop.GetMessage().id, 41u);
  EXPECT_EQ(loop.GetMessage().id, 42u);
}

TEST_F(ModalOnLoopTest, TheSessionMayEndWhileTheBoxIsOpen) {
  loop.PostAt(100, Message{MessageType::QueryEndSession, platform::kBroadcastWindow, 0, false});
  loop.CallAt(200, [&] { box.accept(); });
  platform::RunModalOnLoop(box, loop);
  EXPECT_EQ(loop.QueryAnswers(), std::vector<bool>{true});
}

TEST_F(ModalOnLoopTest, QuitEndsTheBoxAndStaysQueued) {
  loop.PostAt(100, Message{MessageType::Quit, 0, 0, false});
  EXPECT_EQ(platform::RunModalOnLoop(box, loop), QDialog::Rejected);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(loop.GetMessage().type, MessageType::Quit);
  EXPECT_FALSE(loop.RanDry());
}

}  // namespace
