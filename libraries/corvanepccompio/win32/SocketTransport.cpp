/*
 * Connects to a host over TCP through Winsock and carries the channel's bytes on that socket
 * without blocking. ConnectSocketTransport looks the name up and tries the addresses in turn until
 * ConnectTo succeeds. Connecting and writing both wait in WaitUntilWritable, while reading returns
 * at once. The Winsock session moves into the transport together with the socket, so both last as
 * long as the connection.
 */
#include "libraries/corvanepccompio/win32/SocketTransport.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/win32/WinsockSession.h"

namespace platform::usb {
namespace {

class UniqueSocket {
 public:
  UniqueSocket() = default;
  explicit UniqueSocket(SOCKET socket) : socket_(socket) {}
  ~UniqueSocket() {
    if (Valid()) ::closesocket(socket_);
  }
  // The source is left with INVALID_SOCKET, so only the new owner closes the socket.
  UniqueSocket(UniqueSocket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
  UniqueSocket& operator=(UniqueSocket&&) = delete;

  SOCKET Get() const { return socket_; }
  bool Valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

struct AddressListCleanup {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Waits until the socket can be written or has failed, up to the deadline:
// true when it can be written. A connection that is refused shows as failed.
bool WaitUntilWritable(SOCKET socket, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    const long long wait = std::min<long long>(left, 60000);
    // select overwrites the sets with its results, so they are filled anew on each round.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    // Winsock reports a failed non-blocking connect in this set and not among the writable ones;
    // without it a refusal would go unnoticed until the deadline.
    FD_SET(socket, &failed);
    // Split into seconds and microseconds: 1500 ms becomes 1 and 500000.
    timeval timeout{static_cast<long>(wait / 1000), static_cast<long>(wait % 1000 * 1000)};
    const int ready = ::select(0, nullptr, &writable, &failed, &timeout);
    if (ready > 0) return FD_ISSET(socket, &writable) && !FD_ISSET(socket, &failed);
    if (ready < 0) return false;
  }
}

class SocketTransport final : public BulkTransport {
 public:
  // The socket is closed before Winsock ends (members go in reverse order).
  SocketTransport(std::unique_ptr<WinsockSession> session, UniqueSocket socket)
      : session_(std::move(session)), socket_(std::move(socket)) {}

  std::size_t WriteSome(const unsigned char* data, std::size_t size, Deadline deadline) override {
    // send takes its length as an int. A larger block is cut here, and the caller sends the rest
    // with further calls.
    const int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    for (;;) {
      const int sent = ::send(socket_.Get(), reinterpret_cast<const char*>(data), chunk, 0);
      if (sent > 0) return static_cast<std::size_t>(sent);
      if (sent == SOCKET_ERROR && ::WSAGetLastError() != WSAEWOULDBLOCK) return 0;
      // Nothing was taken because the send buffer is full, so the same chunk is tried again once
      // there is room.
      if (!WaitUntilWritable(socket_.Get(), deadline)) return 0;
    }
  }

  std::size_t ReadWaiting(unsigned char* buffer, std::size_t size) override {
    const int chunk = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    const int received = ::recv(socket_.Get(), reinterpret_cast<char*>(buffer), chunk, 0);
    return received > 0 ? static_cast<std::size_t>(received) : 0;
  }

 private:
  std::unique_ptr<WinsockSession> session_;
  UniqueSocket socket_;
};

UniqueSocket ConnectTo(const addrinfo& address, Deadline deadline) {
  UniqueSocket socket(::socket(address.ai_family, SOCK_STREAM, IPPROTO_TCP));
  if (!socket.Valid()) return {};
  // Programs that the program starts do not get the printer's channel.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket.Get()), HANDLE_FLAG_INHERIT, 0);
  u_long nonBlocking = 1;
  // Must come before connect, which would otherwise block for as long as the system allows,
  // whatever the deadline. WriteSome and ReadWaiting rely on this mode as well, since they pass no
  // flag of their own.
  if (::ioctlsocket(socket.Get(), FIONBIO, &nonBlocking) != 0) return {};
  if (::connect(socket.Get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    // WSAEWOULDBLOCK means that the connection has been started, not that it failed.
    if (::WSAGetLastError() != WSAEWOULDBLOCK || !WaitUntilWritable(socket.Get(), deadline)) return {};
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
        error != 0) {
      return {};
    }
  }
  const BOOL noDelay = TRUE;  // requests are small and answered at once
  ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  return socket;
}

}  // namespace

std::unique_ptr<BulkTransport> ConnectSocketTransport(const std::string& host, const std::string& port,
                                                      std::chrono::milliseconds timeout) {
  // Made first, because the name lookup and the sockets need Winsock started.
  auto session = std::make_unique<WinsockSession>();
  if (!session->Started()) return nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return nullptr;
  // Declared after session, so on failure the list is freed before the session ends.
  const std::unique_ptr<addrinfo, AddressListCleanup> addresses(found);
  // One deadline for all addresses; the name lookup before it is not counted.
  const Deadline deadline = std::chrono::steady_clock::now() + timeout;
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    if (UniqueSocket socket = ConnectTo(*address, deadline); socket.Valid()) {
      // The session is given away only on success, so it stays in place while further addresses
      // are tried.
      return std::make_unique<SocketTransport>(std::move(session), std::move(socket));
    }
  }
  return nullptr;
}

}  // namespace platform::usb
