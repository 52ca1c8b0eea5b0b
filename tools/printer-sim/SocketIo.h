#pragma once
// Blocking socket reads and writes that give up when a stop signal is
// raised or the peer goes quiet for too long.
#include <sys/types.h>

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "tools/printer-sim/StopSignal.h"

namespace printer_sim {

enum class ReadStatus { kData, kEnd, kStopped, kTimeout, kError };

struct ReadOutcome {
  ReadStatus status;
  std::size_t size = 0;
};

// Waits up to idleLimit for data and reads what is there into buffer.
ReadOutcome ReadSome(int fd, std::span<char> buffer, const StopSignal& stop, std::chrono::milliseconds idleLimit);

// Writes every byte; false when the peer is gone, the stop signal is
// raised, or the peer accepts nothing for idleLimit.
bool WriteAll(int fd, std::string_view data, const StopSignal& stop,
              std::chrono::milliseconds idleLimit = std::chrono::seconds(30));

// "127.0.0.1:9100", "[::1]:9100"
std::string FormatEndpoint(std::string_view address, int port);

// True for a numeric IPv4 or IPv6 address.
bool IsNumericAddress(const std::string& address);

}  // namespace printer_sim
