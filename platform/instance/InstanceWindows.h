#pragma once
// One update window across the user's copies of the program. The copy that
// holds the name answers, on an endpoint beside the name's lock file, a
// second copy's request to bring its window to the front; a second copy
// finds the first one's window by asking there. A console copy has no
// window and answers that it has none.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/instance/InstanceWindowEndpoint.h"
#include "platform/instance/WindowRequest.h"
#include "platform/mutex/LockFilePlaces.h"

namespace platform {

class InstanceWindows {
 public:
  // `name` is the mutex whose holder answers; `raise` raises this copy's
  // window (from the endpoint's thread).
  InstanceWindows(LockPlaces places, uid_t uid, std::string name, InstanceWindowEndpoint::RaiseWindow raise);
  ~InstanceWindows();
  InstanceWindows(const InstanceWindows&) = delete;
  InstanceWindows& operator=(const InstanceWindows&) = delete;

  // The mutex name, without a "Global\" prefix.
  const std::string& Name() const { return name_; }
  // This copy now holds the name: it starts answering (once).
  void Answer();
  bool Answering() const { return endpoint_ && endpoint_->Listening(); }
  // Asks the holder of the name to raise its window with the title.
  WindowAnswer AskToRaise(const std::string& title) const;

  // How long a second copy waits for the answer; the holder may be busy
  // for a moment before its window can be looked at.
  static constexpr std::chrono::milliseconds kAnswerLimit{5000};

 private:
  LockPlaces places_;
  uid_t uid_;
  std::string name_;
  InstanceWindowEndpoint::RaiseWindow raise_;
  std::unique_ptr<InstanceWindowEndpoint> endpoint_;
};

}  // namespace platform
