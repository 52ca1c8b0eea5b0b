/*
 * Polls one descriptor, in slices of at most a minute, until it is ready, time runs out or poll
 * fails.
 */
#include "libraries/corvanepccompio/DescriptorWait.h"

#include <poll.h>

#include <cerrno>

namespace platform::usb {

bool WaitForDescriptor(int fd, short events, Deadline deadline) {
  for (;;) {
    // Rounds up, so 0.4 ms left still waits 1 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace platform::usb
