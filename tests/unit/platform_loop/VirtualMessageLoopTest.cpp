// The virtual clock: timers and scripted messages in time order, without
// real waiting.
#include "tests/support/platform/loop/VirtualMessageLoop.h"

#include <gtest/gtest.h>

namespace {

using platform::Message;
using platform::MessageType;
using platform::VirtualMessageLoop;

// Each test scripts a virtual loop with timers and messages, then pulls with GetMessage, which
// moves the clock on to the next due item. Elapsed tells how far it has moved, so both order and
// time can be checked exactly. Messages posted without a time come before timers, and timers keep
// repeating until they are killed or their window is unregistered. With nothing left to arrive,
// GetMessage returns Quit.
TEST(VirtualMessageLoopTest, TimersFireInVirtualTimeAndPostedMessagesComeFirst) {
  VirtualMessageLoop loop;
  const unsigned slow = loop.SetTimer(0, 0, 20000);
  const unsigned fast = loop.SetTimer(0, 0, 15000);
  ASSERT_NE(slow, fast);
  loop.PostMessage(Message{MessageType::Command, 7, 1, false});

  EXPECT_EQ(loop.GetMessage().type, MessageType::Command);
  Message m = loop.GetMessage();
  EXPECT_EQ(m.id, fast);
  EXPECT_EQ(loop.Elapsed(), 15000u);
  m = loop.GetMessage();
  EXPECT_EQ(m.id, slow);
  EXPECT_EQ(loop.Elapsed(), 20000u);
  EXPECT_TRUE(loop.KillTimer(0, fast));
  EXPECT_TRUE(loop.KillTimer(0, slow));
  // The first kill removed the timer, so a second one for the same id reports false.
  EXPECT_FALSE(loop.KillTimer(0, slow));
  // Nothing can arrive any more: the loop says so instead of hanging.
  EXPECT_EQ(loop.GetMessage().type, MessageType::Quit);
  EXPECT_TRUE(loop.RanDry());
}

// The timer repeats every 15000, at 15000, 30000 and 45000, and the scripted message falls between
// the last two at 40000 without shifting the timer's rhythm.
TEST(VirtualMessageLoopTest, ScriptedMessagesArriveAtTheirTime) {
  VirtualMessageLoop loop;
  loop.PostAt(40000, Message{MessageType::QueryEndSession, 0, 0, false});
  const unsigned timer = loop.SetTimer(0, 0, 15000);
  std::vector<std::pair<MessageType, uint64_t>> seen;
  for (int i = 0; i < 4; ++i) {
    const Message m = loop.GetMessage();
    seen.emplace_back(m.type, loop.Elapsed());
  }
  loop.KillTimer(0, timer);
  const std::vector<std::pair<MessageType, uint64_t>> expected{{MessageType::Timer, 15000},
                                                               {MessageType::Timer, 30000},
                                                               {MessageType::QueryEndSession, 40000},
                                                               {MessageType::Timer, 45000}};
  EXPECT_EQ(seen, expected);
}

TEST(VirtualMessageLoopTest, ATimerThatFellDueDuringASleepComesOnce) {
  VirtualMessageLoop loop;
  const unsigned timer = loop.SetTimer(0, 0, 1000);
  loop.Sleep(5500);
  // Five periods of 1000 passed during the sleep of 5500, yet one message stands for all of them
  // and the clock stays at 5500.
  EXPECT_EQ(loop.GetMessage().id, timer);
  EXPECT_EQ(loop.Elapsed(), 5500u);
  loop.GetMessage();
  // The next period counts from the late delivery, 5500 + 1000, not from the missed multiple at
  // 6000.
  EXPECT_EQ(loop.Elapsed(), 6500u);
}

TEST(VirtualMessageLoopTest, WindowsReceiveTheirMessages) {
  VirtualMessageLoop loop;
  int commands = 0;
  const platform::WindowId window = loop.RegisterWindow([&](const Message& m) {
    commands += m.type == MessageType::Command;
    return m.type != MessageType::QueryEndSession;
  });
  // For a window the caller's own timer id is kept and returned.
  EXPECT_EQ(loop.SetTimer(window, 5, 1000), 5u);
  EXPECT_TRUE(loop.DispatchMessage(Message{MessageType::Command, window, 1, false}));
  EXPECT_FALSE(loop.DispatchMessage(Message{MessageType::QueryEndSession, window, 0, false}));
  EXPECT_EQ(commands, 1);
  loop.UnregisterWindow(window);
  // With the window gone no handler runs: the answer is true and the count stays at 1.
  EXPECT_TRUE(loop.DispatchMessage(Message{MessageType::Command, window, 1, false}));
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(loop.GetMessage().type, MessageType::Quit);  // its timer went with it
}

}  // namespace
