#pragma once
// The message queue, timers and windows of the loop, written once over an
// abstract clock. SystemMessageLoop runs it on the steady clock of the
// system.
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/loop/MessageLoop.h"

namespace platform {

class BasicMessageLoop : public MessageLoop {
 public:
  unsigned SetTimer(WindowId window, unsigned id, unsigned elapseMs) override;
  bool KillTimer(WindowId window, unsigned id) override;
  Message GetMessage() override;
  void PostMessage(const Message& message) override;
  WindowId RegisterWindow(WindowProcedure procedure) override;
  void UnregisterWindow(WindowId window) override;
  bool DispatchMessage(const Message& message) override;
  bool BroadcastQueryEndSession() override;
  void BroadcastEndSession(bool ending) override;

 protected:
  // Milliseconds of the loop's own clock.
  virtual uint64_t Now() = 0;
  // Waits until the deadline (or without end when the deadline is 0) or until
  // a message is posted, whichever comes first. Returns false when nothing can
  // ever arrive (the virtual clock with neither timers nor messages).
  virtual bool WaitUntil(uint64_t deadline, bool haveDeadline) = 0;
  // Wakes a WaitUntil in progress; called after a message was posted.
  virtual void Wake() {}

  std::mutex mutex_;  // guards the queue: signals and UI threads may post

 private:
  // Sends the message to every window; true when none answered false.
  bool SendToEveryWindow(Message message);

  struct Timer {
    unsigned elapse;
    uint64_t due;
  };
  std::deque<Message> queue_;
  std::map<std::pair<WindowId, unsigned>, Timer> timers_;
  std::map<WindowId, WindowProcedure> windows_;
  unsigned nextThreadTimerId_ = 1;
  WindowId nextWindowId_ = 1;
};

}  // namespace platform
