/*
 * Keeps posted messages, periodic timers and window procedures behind one mutex, and leaves time
 * and waiting to the derived class. GetMessage looks at the queue, then at the timers, and
 * otherwise waits and looks again. The lock is released before Wake, WaitUntil and window
 * procedures run, because those may take it themselves or call back into the loop.
 */
#include "platform/loop/BasicMessageLoop.h"

#include <limits>
#include <vector>

namespace platform {

unsigned BasicMessageLoop::SetTimer(WindowId window, unsigned id, unsigned elapseMs) {
  std::lock_guard lock(mutex_);
  if (window == 0) {
    id = nextThreadTimerId_++;
    // After the counter wraps it skips 0, which callers read as failure.
    if (nextThreadTimerId_ == 0) nextThreadTimerId_ = 1;
  } else if (id == 0) {
    return 0;
  }
  // The system's minimum timer interval: a 0 ms timer fires at the next look.
  const unsigned elapse = elapseMs == 0 ? 1 : elapseMs;
  // Setting an existing window and id pair replaces the entry and restarts its period. Now() runs
  // under the lock here, so an override must not take mutex_.
  timers_[{window, id}] = Timer{elapse, Now() + elapse};
  return id;
}

bool BasicMessageLoop::KillTimer(WindowId window, unsigned id) {
  std::lock_guard lock(mutex_);
  return timers_.erase({window, id}) > 0;
}

void BasicMessageLoop::PostMessage(const Message& message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
  }
  Wake();
}

Message BasicMessageLoop::GetMessage() {
  for (;;) {
    uint64_t nextDue = std::numeric_limits<uint64_t>::max();
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) {
        Message message = queue_.front();
        queue_.pop_front();
        return message;
      }
      const uint64_t now = Now();
      auto earliest = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // With equal due times the strict comparison keeps the first in map order: lower window,
        // then lower id.
        if (earliest == timers_.end() || it->second.due < earliest->second.due) earliest = it;
      }
      if (earliest != timers_.end()) {
        if (earliest->second.due <= now) {
          // A timer that fell due several times comes once; it then runs on
          // from now.
          earliest->second.due = now + earliest->second.elapse;
          return Message{MessageType::Timer, earliest->first.first, earliest->first.second, false};
        }
        nextDue = earliest->second.due;
      }
    }
    const bool haveDeadline = nextDue != std::numeric_limits<uint64_t>::max();
    // A true result only means look again; it does not promise a message.
    if (!WaitUntil(haveDeadline ? nextDue : 0, haveDeadline)) {
      return Message{MessageType::Quit, 0, 0, false};
    }
  }
}

WindowId BasicMessageLoop::RegisterWindow(WindowProcedure procedure) {
  std::lock_guard lock(mutex_);
  const WindowId id = nextWindowId_++;
  windows_[id] = std::move(procedure);
  return id;
}

void BasicMessageLoop::UnregisterWindow(WindowId window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  for (auto it = timers_.begin(); it != timers_.end();) {
    it = it->first.first == window ? timers_.erase(it) : std::next(it);
  }
}

bool BasicMessageLoop::DispatchMessage(const Message& message) {
  WindowProcedure procedure;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(message.window);
    if (it == windows_.end()) return true;
    // The copy keeps the procedure alive while it runs, even if it unregisters its own window.
    procedure = it->second;
  }
  return procedure(message);
}


bool BasicMessageLoop::SendToEveryWindow(Message message) {
  // Works on a snapshot, so procedures may register or unregister windows meanwhile; one removed
  // during the round is still called.
  std::vector<std::pair<WindowId, WindowProcedure>> windows;
  {
    std::lock_guard lock(mutex_);
    windows.assign(windows_.begin(), windows_.end());
  }
  bool allAgree = true;
  for (auto& [id, procedure] : windows) {
    message.window = id;
    // The call stands left of && so that a refusal does not keep later windows from getting the
    // message.
    allAgree = procedure(message) && allAgree;
  }
  return allAgree;
}

bool BasicMessageLoop::BroadcastQueryEndSession() {
  PostMessage(Message{MessageType::QueryEndSession, 0, 0, false});
  return SendToEveryWindow(Message{MessageType::QueryEndSession, 0, 0, false});
}

void BasicMessageLoop::BroadcastEndSession(bool ending) {
  PostMessage(Message{MessageType::EndSession, 0, 0, ending});
  SendToEveryWindow(Message{MessageType::EndSession, 0, 0, ending});
}

}  // namespace platform
