#pragma once
// A TCP peer for tests that need the exact bytes on the wire: it listens on a
// loopback address (an ephemeral port unless one is named) and runs a handler
// on each connection it accepts, one after the other, in a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testpeer {

// A TCP socket bound to a loopback address (IPv4, or IPv6 when the address
// holds a colon) on `port`, or on an ephemeral port when `port` is 0; the port
// bound is returned through `port`.
inline int BindLoopbackSocket(const std::string& address, unsigned& port) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (address.find(':') != std::string::npos) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr);
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &v4->sin_addr);
    v4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in);
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A named port may still hold connections of an earlier test in TIME_WAIT.
  const int reuse = 1;
  if (fd >= 0 && port != 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot bind a test socket on " + address + " port " + std::to_string(port) + ": " +
                             reason);
  }
  port = ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return fd;
}

// A port where nothing listens: the bound socket keeps it from being taken,
// and connections to it are refused.
class RefusingPort {
 public:
  explicit RefusingPort(const std::string& address, unsigned port = 0)
      : port_(port), fd_(BindLoopbackSocket(address, port_)) {}
  ~RefusingPort() { close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  unsigned Port() const { return port_; }

 private:
  unsigned port_ = 0;
  int fd_;
};

class TcpTestPeer {
 public:
  using Handler = std::function<void(int connection)>;

  TcpTestPeer(const std::string& address, Handler handler, unsigned port = 0)
      : port_(port), listener_(BindLoopbackSocket(address, port_)) {
    if (listen(listener_, 4) != 0) {
      close(listener_);
      throw std::runtime_error("test peer cannot listen on " + address);
    }
    thread_ = std::thread([this, handler = std::move(handler)] {
      for (;;) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;  // shut down
        handler(connection);
        close(connection);
      }
    });
  }

  ~TcpTestPeer() {
    shutdown(listener_, SHUT_RDWR);  // wakes a pending accept and ends the loop
    thread_.join();
    close(listener_);
  }

  TcpTestPeer(const TcpTestPeer&) = delete;
  TcpTestPeer& operator=(const TcpTestPeer&) = delete;

  unsigned Port() const { return port_; }

 private:
  unsigned port_ = 0;
  int listener_;
  std::thread thread_;
};

// Reads until the blank line that ends a request head (and whatever came
// with it); false when the peer closed first.
inline bool ReadRequestHead(int connection, std::string& received) {
  char buffer[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  return true;
}

inline bool SendAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Blocks until the other side closes the connection, discarding what it sends.
inline void WaitForClose(int connection) {
  char buffer[4096];
  while (recv(connection, buffer, sizeof buffer, 0) > 0) {
  }
}

// A peer that answers every request with the same bytes and keeps the head
// of each request it received, for tests that look at the request line.
class RecordingPeer {
 public:
  RecordingPeer(const std::string& address, std::string answer, unsigned port = 0)
      : peer_(
            address,
            [this, answer = std::move(answer)](int connection) {
              for (;;) {
                std::string head;
                if (!ReadRequestHead(connection, head)) return;
                {
                  const std::lock_guard lock(mutex_);
                  heads_.push_back(head);
                }
                if (!SendAll(connection, answer)) return;
              }
            },
            port) {}

  unsigned Port() const { return peer_.Port(); }

  // The heads received so far, each with everything up to its blank line.
  std::vector<std::string> Heads() const {
    const std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  TcpTestPeer peer_;  // last: its thread stops before the heads go away
};

// Drops the connection with a reset instead of an orderly close.
inline void Reset(int connection) {
  const linger abort{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace testpeer
