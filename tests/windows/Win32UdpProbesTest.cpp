// The probes over Winsock reach their targets: a listener on the discard
// port of a loopback address receives them.
#include "libraries/raredavurir01/UdpProbes.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/win32/WinsockSession.h"

namespace sdi {
namespace {

std::uint32_t HostOrder(const char* address) {
  in_addr parsed{};
  EXPECT_EQ(inet_pton(AF_INET, address, &parsed), 1) << address;
  return ntohl(parsed.s_addr);
}

class ListeningSocket {
 public:
  explicit ListeningSocket(const char* address) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(9);
    inet_pton(AF_INET, address, &local.sin_addr);
    bound_ = socket_ != INVALID_SOCKET && ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    if (!bound_) error_ = ::WSAGetLastError();
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  ~ListeningSocket() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
  }
  bool bound() const { return bound_; }
  int error() const { return error_; }

  // The length of the next datagram, or -1 when none came within the wait.
  int Receive(long seconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval wait{seconds, 0};
    if (::select(0, &readable, nullptr, nullptr, &wait) != 1) return -1;
    char buffer[64];
    return ::recv(socket_, buffer, sizeof buffer, 0);
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  bool bound_ = false;
  int error_ = 0;
};

// One listener only: Wine binds a UDP socket on an interface address to the
// whole interface, so that a second listener on another loopback address
// is refused. The target without a listener comes first and must not keep
// the probe of the next from going out.
TEST(Win32UdpProbes, EmptyDatagramReachesTheDiscardPortOfTheTarget) {
  const platform::WinsockSession winsock;
  ASSERT_TRUE(winsock.Started());
  ListeningSocket listener(PROBED_LISTENING);
  if (!listener.bound()) GTEST_SKIP() << "the discard port cannot be bound here (Winsock error " << listener.error() << ")";

  SendUdpProbes({HostOrder(PROBED_SILENT), HostOrder(PROBED_LISTENING)});

  EXPECT_EQ(listener.Receive(10), 0);
}

TEST(Win32UdpProbes, NoTargetsSendNothing) {
  const platform::WinsockSession winsock;
  ListeningSocket listener(PROBED_LISTENING);
  if (!listener.bound()) GTEST_SKIP() << "the discard port cannot be bound here";
  SendUdpProbes({});
  EXPECT_EQ(listener.Receive(0), -1);
}

}  // namespace
}  // namespace sdi
