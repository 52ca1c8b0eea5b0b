// The loop on the thread's Win32 message queue: its timers through thread
// timers, a message posted from another thread, the Win32 messages of other
// windows dispatched while it waits (also from a loop nested in their
// handling), WM_QUIT, and the session's end-of-session messages.
#include "platform/win32/Win32MessageLoop.h"

#include <gtest/gtest.h>
#include <windows.h>
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr wchar_t kClass[] = L"Win32MessageLoopTestWindow";

HWND Session(const Win32MessageLoop& loop) { return static_cast<HWND>(loop.SessionWindow()); }

// A window of another part of the program, which the loop must keep alive.
class ForeignWindow {
 public:
  using Handler = void (*)(Win32MessageLoop& loop, std::vector<Message>& nested);

  ForeignWindow(Win32MessageLoop& loop, Handler handler) : loop_(loop), handler_(handler) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    ::RegisterClassW(&windowClass);
    // Message-only: it needs no desktop.
    window_ = ::CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ForeignWindow() { ::DestroyWindow(window_); }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  HWND Handle() const { return window_; }
  int received = 0;
  std::vector<Message> nested;  // what a loop nested in the handler took

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ForeignWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_USER) {
      ++self->received;
      self->handler_(self->loop_, self->nested);
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  Win32MessageLoop& loop_;
  Handler handler_;
  HWND window_ = nullptr;
};

TEST(Win32MessageLoopTest, ItsTimersComeThroughThreadTimers) {
  Win32MessageLoop loop;
  const unsigned id = loop.SetTimer(0, 0, 20);
  ASSERT_NE(id, 0u);
  for (int i = 0; i < 2; ++i) {
    const Message message = loop.GetMessage();
    EXPECT_EQ(message.type, MessageType::Timer);
    EXPECT_EQ(message.id, id);
  }
  EXPECT_TRUE(loop.KillTimer(0, id));
}

TEST(Win32MessageLoopTest, AMessagePostedFromAnotherThreadEndsTheWait) {
  Win32MessageLoop loop;
  std::thread poster([&loop] {
    ::Sleep(50);
    loop.PostMessage(Message{MessageType::Command, 0, 2, false});
  });
  const Message message = loop.GetMessage();  // no timer: waits for the post
  poster.join();
  EXPECT_EQ(message.type, MessageType::Command);
  EXPECT_EQ(message.id, 2u);
}

TEST(Win32MessageLoopTest, OtherWindowsGetTheirMessagesWhileTheLoopWaits) {
  Win32MessageLoop loop;
  ForeignWindow window(loop, [](Win32MessageLoop& loop, std::vector<Message>&) {
    loop.PostMessage(Message{MessageType::Command, 0, 7, false});
  });
  ASSERT_NE(window.Handle(), nullptr) << ::GetLastError();
  ASSERT_TRUE(::PostMessageW(window.Handle(), WM_USER, 0, 0));
  const Message message = loop.GetMessage();
  EXPECT_EQ(window.received, 1);
  EXPECT_EQ(message.type, MessageType::Command);
  EXPECT_EQ(message.id, 7u);
}

TEST(Win32MessageLoopTest, ALoopNestedInAWindowsHandler) {
  Win32MessageLoop loop;
  ForeignWindow window(loop, [](Win32MessageLoop& loop, std::vector<Message>& nested) {
    const unsigned timer = loop.SetTimer(0, 0, 10);
    nested.push_back(loop.GetMessage());  // waits inside the outer wait
    loop.KillTimer(0, timer);
    loop.PostMessage(Message{MessageType::Command, 0, 1, false});
  });
  ASSERT_NE(window.Handle(), nullptr) << ::GetLastError();
  ASSERT_TRUE(::PostMessageW(window.Handle(), WM_USER, 0, 0));
  const Message message = loop.GetMessage();
  ASSERT_EQ(window.nested.size(), 1u);
  EXPECT_EQ(window.nested[0].type, MessageType::Timer);
  EXPECT_EQ(message.type, MessageType::Command);
  EXPECT_EQ(message.id, 1u);
}

TEST(Win32MessageLoopTest, WmQuitEndsTheLoop) {
  Win32MessageLoop loop;
  ::PostQuitMessage(0);
  EXPECT_EQ(loop.GetMessage().type, MessageType::Quit);
}

TEST(Win32MessageLoopTest, TheSessionsEndReachesTheLoopsWindowsAndQueue) {
  Win32MessageLoop loop;
  if (loop.SessionWindow() == nullptr) {
    // A top-level window needs a desktop, which Wine without a display lacks.
    GTEST_SKIP() << "no top-level window here (error " << ::GetLastError() << ")";
  }
  std::vector<Message> seen;
  bool allow = false;
  const WindowId window = loop.RegisterWindow([&](const Message& message) {
    seen.push_back(message);
    return message.type != MessageType::QueryEndSession || allow;
  });
  EXPECT_EQ(::SendMessageW(Session(loop), WM_QUERYENDSESSION, 0, 0), FALSE);  // refused
  allow = true;
  EXPECT_EQ(::SendMessageW(Session(loop), WM_QUERYENDSESSION, 0, 0), TRUE);
  ::SendMessageW(Session(loop), WM_ENDSESSION, FALSE, 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].type, MessageType::QueryEndSession);
  EXPECT_EQ(seen[2].type, MessageType::EndSession);
  EXPECT_FALSE(seen[2].flag);
  // A loop waiting without a window hears them too.
  EXPECT_EQ(loop.GetMessage().type, MessageType::QueryEndSession);
  EXPECT_EQ(loop.GetMessage().type, MessageType::QueryEndSession);
  const Message ended = loop.GetMessage();
  EXPECT_EQ(ended.type, MessageType::EndSession);
  EXPECT_FALSE(ended.flag);
  loop.UnregisterWindow(window);
}

}  // namespace
}  // namespace platform
