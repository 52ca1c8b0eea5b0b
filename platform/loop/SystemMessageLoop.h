#pragma once
// The message loop of the running program, on the system's steady clock.
// While it waits it either sleeps on a condition variable or, once a toolkit
// has installed an event pump, lets the toolkit process its own events (so
// windows stay alive while the program waits for the printer).
#include <condition_variable>
#include <cstdint>
#include <functional>

#include "platform/loop/BasicMessageLoop.h"

namespace platform {

class SystemMessageLoop : public BasicMessageLoop {
 public:
  // A toolkit's pump: processes the toolkit's events for at most the given
  // number of milliseconds, returning early when one arrived.
  using EventPump = std::function<void(unsigned maxMilliseconds)>;

  uint32_t TickCount() override;
  void Sleep(unsigned milliseconds) override;
  // The pump, and how to wake it when a message is posted from another
  // thread while it waits.
  void SetEventPump(EventPump pump, std::function<void()> wake = {}) {
    pump_ = std::move(pump);
    wakePump_ = std::move(wake);
  }

 protected:
  uint64_t Now() override;
  bool WaitUntil(uint64_t deadline, bool haveDeadline) override;
  void Wake() override;

 private:
  std::condition_variable wake_;
  bool woken_ = false;
  EventPump pump_;
  std::function<void()> wakePump_;
};

}  // namespace platform
