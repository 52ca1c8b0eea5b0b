#pragma once
// Whether the machine (or the namespace a test runs in) has IPv6 on its
// loopback: with IPv6 switched off there is no ::1, and a test that needs
// it skips itself with the reason instead of failing on the way.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support::netns {

constexpr const char* kNoIPv6Loopback = "no IPv6 on the loopback here (::1 cannot be bound)";

// Binds a socket to [::1]:0 and lets it go again.
inline bool IPv6LoopbackAvailable() {
  const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return bound;
}

}  // namespace test_support::netns
