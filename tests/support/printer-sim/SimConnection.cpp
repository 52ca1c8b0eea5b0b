/*
 * Wraps one TCP socket that it owns, with sends that finish or fail and reads bounded by a
 * deadline. The three public reads turn their duration into a fixed end time, start with the bytes
 * left in pending_ and then call ReadSome until they have enough or it reports false. Only
 * ReadHttpAnswer puts surplus bytes back into pending_, so answers that arrive together can be
 * read one by one.
 */
#include "tests/support/printer-sim/SimConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

namespace test_support {
namespace {

// A connected socket, or -1 with errno set.
int Connect(const SimEndpoint& endpoint) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Numeric addresses and ports only, so no name lookup can delay a test; a name such as
  // "localhost" fails with EINVAL.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(endpoint.address.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0) {
    // getaddrinfo reports through its return value. Setting errno keeps IsRefused from judging by
    // a stale one.
    errno = EINVAL;
    return -1;
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> info(found, &::freeaddrinfo);
  const int fd = ::socket(info->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  if (::connect(fd, info->ai_addr, info->ai_addrlen) != 0) {
    // close may change errno, and IsRefused needs the cause from connect.
    const int cause = errno;
    ::close(fd);
    errno = cause;
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<SimConnection> SimConnection::Open(const SimEndpoint& endpoint) {
  const int fd = Connect(endpoint);
  if (fd < 0) {
    return std::nullopt;
  }
  return SimConnection(fd);
}

bool SimConnection::IsRefused(const SimEndpoint& endpoint) {
  const int fd = Connect(endpoint);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  // Other failures, such as an unreachable host, do not count as refused.
  return errno == ECONNREFUSED;
}

SimConnection::SimConnection(SimConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), peerClosed_(other.peerClosed_), pending_(std::move(other.pending_)) {}

SimConnection& SimConnection::operator=(SimConnection&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    peerClosed_ = other.peerClosed_;
    pending_ = std::move(other.pending_);
  }
  return *this;
}

SimConnection::~SimConnection() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool SimConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test program.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void SimConnection::FinishSending() {
  ::shutdown(fd_, SHUT_WR);
}

bool SimConnection::ReadSome(std::string& into, std::chrono::steady_clock::time_point end) {
  // Worked out anew on each call, so many small pieces cannot stretch the total time. Less than a
  // millisecond left rounds down to 0 and ends the read.
  const auto left = std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
  if (peerClosed_ || left.count() <= 0) {
    return false;
  }
  pollfd entry{fd_, POLLIN, 0};
  // Waiting here first keeps recv from blocking past the deadline.
  if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
    return false;
  }
  std::array<char, 16384> buffer{};
  const ssize_t count = ::recv(fd_, buffer.data(), buffer.size(), 0);
  // A receive error is recorded like a close, and later calls then return false at once.
  if (count <= 0) {
    peerClosed_ = true;
    return false;
  }
  into.append(buffer.data(), static_cast<std::size_t>(count));
  return true;
}

std::string SimConnection::ReadFor(Duration duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  std::string data = std::exchange(pending_, {});
  while (ReadSome(data, end)) {
  }
  return data;
}

std::string SimConnection::ReadAtLeast(std::size_t size, Duration deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::string data = std::exchange(pending_, {});
  // The last piece may bring more than size bytes; all of them are returned.
  while (data.size() < size && ReadSome(data, end)) {
  }
  return data;
}

std::string SimConnection::ReadHttpAnswer(Duration deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::string data = std::exchange(pending_, {});
  std::size_t headEnd = std::string::npos;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && ReadSome(data, end)) {
  }
  if (headEnd == std::string::npos) {
    return data;
  }
  std::size_t length = 0;
  // Only the head is searched, so the same text in a body is ignored. The match is case-sensitive,
  // and 16 is the length of "Content-Length: ". Without the field the body counts as empty.
  const std::size_t field = data.substr(0, headEnd).find("Content-Length: ");
  if (field != std::string::npos) {
    length = std::strtoul(data.c_str() + field + 16, nullptr, 10);
  }
  // With the blank line at 40 and a length of 5, the answer ends at 40 + 4 + 5 = 49; of 55 bytes
  // received, 6 go to pending_ for the next read.
  const std::size_t total = headEnd + 4 + length;
  while (data.size() < total && ReadSome(data, end)) {
  }
  if (data.size() > total) {
    pending_ = data.substr(total);
    data.resize(total);
  }
  return data;
}

}  // namespace test_support
