#pragma once
// The message loop on a virtual clock: time moves only when the thread waits
// (for a timer, a scripted message or a Sleep), and then it jumps, so a wait of
// minutes takes no real time. A test scripts the outside world's messages (the
// end of the session, a click) at virtual times.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/loop/BasicMessageLoop.h"

namespace platform {

// For PostAt: a session message for every window.
inline constexpr WindowId kBroadcastWindow = ~0u;

class VirtualMessageLoop : public BasicMessageLoop {
 public:
  explicit VirtualMessageLoop(uint32_t startTick = 1'000'000) : now_(startTick) {}

  uint32_t TickCount() override { return static_cast<uint32_t>(now_); }
  void Sleep(unsigned milliseconds) override;

  // Posts the message when the virtual clock reaches the time (milliseconds
  // after the loop was made, on its own clock). A session message for
  // kBroadcastWindow is broadcast then, as the desktop session does.
  void PostAt(uint64_t atMs, const Message& message);
  // Runs the function when the virtual clock reaches the time, from inside
  // the loop's wait (as a toolkit's own event would run): a test looks at a
  // window or acts on it at that moment.
  void CallAt(uint64_t atMs, std::function<void()> action);
  // Virtual milliseconds since the loop was made.
  uint64_t Elapsed() const { return now_ - start_; }
  // The virtual time at every Sleep, for tests of the wait patterns.
  const std::vector<unsigned>& Sleeps() const { return sleeps_; }
  // True once GetMessage found nothing that could ever arrive and returned Quit.
  bool RanDry() const { return ranDry_; }
  // The answers to the broadcast session queries, in order.
  const std::vector<bool>& QueryAnswers() const { return queryAnswers_; }

 protected:
  uint64_t Now() override { return now_; }
  bool WaitUntil(uint64_t deadline, bool haveDeadline) override;

 private:
  void DeliverScriptedUpTo(uint64_t time);

  uint64_t now_;
  const uint64_t start_ = now_;
  struct Scripted {
    Message message;
    std::function<void()> action;  // runs instead of posting, when set
  };
  std::multimap<uint64_t, Scripted> scripted_;
  std::vector<unsigned> sleeps_;
  bool ranDry_ = false;
  std::vector<bool> queryAnswers_;
};

}  // namespace platform
