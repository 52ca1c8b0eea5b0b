#pragma once
// A flag that can be raised once and waited on: the threads of a listener
// poll its descriptor beside their socket, so raising it wakes them at once.
#include <chrono>

#include "platform/system/UniqueFd.h"

namespace printer_sim {

using platform::UniqueFd;

class StopSignal {
 public:
  StopSignal();
  void Raise();
  bool Raised() const;
  int Fd() const { return fd_.Get(); }
  // Waits up to duration; true when the signal was raised meanwhile.
  bool WaitFor(std::chrono::milliseconds duration) const;

 private:
  UniqueFd fd_;
};

}  // namespace printer_sim
