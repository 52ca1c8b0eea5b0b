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
  void SetEventPump(EventPump pump) { pump_ = std::move(pump); }

 protected:
  uint64_t Now() override;
  bool WaitUntil(uint64_t deadline, bool haveDeadline) override;
  void Wake() override;

 private:
  std::condition_variable wake_;
  bool woken_ = false;
  EventPump pump_;
};

}  // namespace platform
