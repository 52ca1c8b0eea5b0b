/*
 * Socket reads and writes that first poll the socket together with the stop signal's descriptor,
 * so a blocked thread wakes when either has something to report. Both directions share one wait,
 * and any result of it other than kData ends the call. The idle limit applies to each wait
 * separately, not to a whole transfer.
 */
#include "tools/printer-sim/SocketIo.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

namespace printer_sim {
namespace {

// Waits until fd is ready for events or the stop signal is raised.
ReadStatus WaitReady(int fd, short events, const StopSignal& stop, std::chrono::milliseconds idleLimit) {
  // The order matters: entry 0 is the socket and entry 1 the stop signal, which is looked at first
  // below, so a raised signal wins over data that is ready.
  std::array<pollfd, 2> entries{{{fd, events, 0}, {stop.Fd(), POLLIN, 0}}};
  for (;;) {
    const int ready = ::poll(entries.data(), entries.size(), static_cast<int>(idleLimit.count()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0) {
      return ReadStatus::kError;
    }
    if (ready == 0) {
      return ReadStatus::kTimeout;
    }
    if (entries[1].revents != 0) {
      return ReadStatus::kStopped;
    }
    // Also reached when poll reports a hang-up or an error on the socket; the recv or send that
    // follows then finds out which.
    return ReadStatus::kData;
  }
}

}  // namespace

ReadOutcome ReadSome(int fd, std::span<char> buffer, const StopSignal& stop, std::chrono::milliseconds idleLimit) {
  const ReadStatus ready = WaitReady(fd, POLLIN, stop, idleLimit);
  if (ready != ReadStatus::kData) {
    return {ready};
  }
  for (;;) {
    const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (received < 0 && errno == EINTR) {
      continue;
    }
    if (received < 0) {
      return {ReadStatus::kError};
    }
    if (received == 0) {
      // Zero bytes from recv mean that the peer has finished sending, provided buffer is not
      // empty.
      return {ReadStatus::kEnd};
    }
    return {ReadStatus::kData, static_cast<std::size_t>(received)};
  }
}

bool WriteAll(int fd, std::string_view data, const StopSignal& stop, std::chrono::milliseconds idleLimit) {
  while (!data.empty()) {
    if (WaitReady(fd, POLLOUT, stop, idleLimit) != ReadStatus::kData) {
      return false;
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE. MSG_DONTWAIT
    // makes send take only what fits now, so a large block cannot hold the thread where the stop
    // signal is not polled.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string FormatEndpoint(std::string_view address, int port) {
  if (address.find(':') != std::string_view::npos) {
    return fmt::format("[{}]:{}", address, port);
  }
  return fmt::format("{}:{}", address, port);
}

bool IsNumericAddress(const std::string& address) {
  // Large enough for both families: inet_pton writes 4 bytes for IPv4 and 16 for IPv6.
  in6_addr buffer{};
  return ::inet_pton(AF_INET, address.c_str(), &buffer) == 1 || ::inet_pton(AF_INET6, address.c_str(), &buffer) == 1;
}

}  // namespace printer_sim
