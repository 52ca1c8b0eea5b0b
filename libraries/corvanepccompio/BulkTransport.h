#pragma once
// The system side of a bulk channel: one open connection to the printer (or
// to the printer simulator) that bytes go out on and come in from. The
// channel logic above it (BufferedBulkChannel) is the same on every system.
#include <chrono>
#include <cstddef>

namespace platform::usb {

using Deadline = std::chrono::steady_clock::time_point;

class BulkTransport {
 public:
  virtual ~BulkTransport() = default;

  // Writes some of the size bytes (size > 0), waiting while the other side is
  // not ready but not past the deadline: the number written, 0 when the
  // deadline passed first or the connection failed.
  virtual std::size_t WriteSome(const unsigned char* data, std::size_t size, Deadline deadline) = 0;

  // Reads at most size bytes of what has arrived, without waiting: the number
  // read, 0 when nothing is waiting, the other side has closed or the
  // connection failed.
  virtual std::size_t ReadWaiting(unsigned char* buffer, std::size_t size) = 0;
};

}  // namespace platform::usb
