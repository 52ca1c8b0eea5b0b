#pragma once
// A TCP peer for tests that need the exact bytes on the wire: it listens on a
// loopback address (ephemeral port) and runs a handler on each connection it
// accepts, one after the other, in a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace testpeer {

// A TCP socket bound to an ephemeral port of a loopback address (IPv4, or
// IPv6 when the address holds a colon); the port is returned through `port`.
inline int BindLoopbackSocket(const std::string& address, unsigned& port) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (address.find(':') != std::string::npos) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr);
    length = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &v4->sin_addr);
    length = sizeof(sockaddr_in);
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot bind a test socket on " + address + ": " + reason);
  }
  port = ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return fd;
}

// A port where nothing listens: the bound socket keeps it from being taken,
// and connections to it are refused.
class RefusingPort {
 public:
  explicit RefusingPort(const std::string& address) : fd_(BindLoopbackSocket(address, port_)) {}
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

  TcpTestPeer(const std::string& address, Handler handler) : listener_(BindLoopbackSocket(address, port_)) {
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

// Drops the connection with a reset instead of an orderly close.
inline void Reset(int connection) {
  const linger abort{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace testpeer
