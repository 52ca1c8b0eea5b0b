#include "tools/printer-sim/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cstdint>

namespace printer_sim {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StopSignal::Raise() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(fd_.Get(), &one, sizeof one);
}

bool StopSignal::Raised() const {
  return WaitFor(std::chrono::milliseconds(0));
}

bool StopSignal::WaitFor(std::chrono::milliseconds duration) const {
  pollfd entry{fd_.Get(), POLLIN, 0};
  // An eventfd that could not be made never wakes; the wait still ends.
  if (!fd_.Valid()) {
    ::poll(nullptr, 0, static_cast<int>(duration.count()));
    return false;
  }
  return ::poll(&entry, 1, static_cast<int>(duration.count())) > 0;
}

}  // namespace printer_sim
