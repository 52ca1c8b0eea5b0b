/*
 * Moves a virtual clock forward and delivers scripted messages and actions as their times come.
 * Both Sleep and WaitUntil set the clock first and then deliver what is due, so an action sees the
 * time already reached.
 */
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace platform {

void VirtualMessageLoop::Sleep(unsigned milliseconds) {
  sleeps_.push_back(milliseconds);
  now_ += milliseconds;
  DeliverScriptedUpTo(now_);
}

void VirtualMessageLoop::PostAt(uint64_t atMs, const Message& message) {
  scripted_.emplace(start_ + atMs, Scripted{message, nullptr});
}

void VirtualMessageLoop::CallAt(uint64_t atMs, std::function<void()> action) {
  scripted_.emplace(start_ + atMs, Scripted{Message{}, std::move(action)});
}

void VirtualMessageLoop::DeliverScriptedUpTo(uint64_t time) {
  while (!scripted_.empty() && scripted_.begin()->first <= time) {
    // Copied and erased before it runs, because an action may itself script more entries or call
    // Sleep, which enters this loop again.
    const Scripted scripted = scripted_.begin()->second;
    scripted_.erase(scripted_.begin());
    const Message& message = scripted.message;
    if (scripted.action) {
      scripted.action();
    } else if (message.window != kBroadcastWindow) {
      PostMessage(message);
    } else if (message.type == MessageType::QueryEndSession) {
      queryAnswers_.push_back(BroadcastQueryEndSession());
    } else {
      BroadcastEndSession(message.flag);
    }
  }
}

bool VirtualMessageLoop::WaitUntil(uint64_t deadline, bool haveDeadline) {
  // Called with the loop's lock released. Jump to whichever comes first: the
  // next scripted message or the next timer.
  const bool haveScripted = !scripted_.empty();
  if (!haveScripted && !haveDeadline) {
    ranDry_ = true;
    return false;
  }
  uint64_t target = haveDeadline ? deadline : scripted_.begin()->first;
  if (haveScripted && scripted_.begin()->first < target) target = scripted_.begin()->first;
  // A target already past leaves the clock alone. At 1,000,000, with a script entry at 1,000,500
  // and a deadline of 1,000,800, the clock jumps to 1,000,500.
  if (target > now_) now_ = target;
  DeliverScriptedUpTo(now_);
  return true;
}

}  // namespace platform
