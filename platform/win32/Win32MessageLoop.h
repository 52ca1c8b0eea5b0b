#pragma once
// The message loop of the Windows program: the loop's own queue, timers and
// windows (BasicMessageLoop) on the system's tick count, waiting in the
// thread's Win32 message queue. While it waits, GetMessageW takes the
// thread's messages and dispatches every one that is not its own, so the
// program's windows and dialogs stay alive (the keyboard messages of a
// modeless dialog pass through its dialog manager); a Win32 thread timer (SetTimer)
// ends the wait at the next due timer, and a thread message wakes it when a
// message is posted. A hidden top-level window of its own receives the
// session's WM_QUERYENDSESSION and WM_ENDSESSION and hands them to the
// loop's windows and queue. Create and use it on one thread, the GUI thread.
// (No <windows.h> here: its macros would rename GetMessage, PostMessage and
// DispatchMessage.)
#include <cstdint>

#include "platform/loop/BasicMessageLoop.h"

namespace platform {

class Win32MessageLoop : public BasicMessageLoop {
 public:
  Win32MessageLoop();
  ~Win32MessageLoop() override;
  Win32MessageLoop(const Win32MessageLoop&) = delete;
  Win32MessageLoop& operator=(const Win32MessageLoop&) = delete;

  uint32_t TickCount() override;
  void Sleep(unsigned milliseconds) override;

  // The window (HWND) that receives the session messages; null if it could
  // not be created.
  void* SessionWindow() const { return sessionWindow_; }

 protected:
  uint64_t Now() override;
  bool WaitUntil(uint64_t deadline, bool haveDeadline) override;
  void Wake() override;

 private:
  unsigned long thread_;
  void* sessionWindow_ = nullptr;
};

}  // namespace platform
