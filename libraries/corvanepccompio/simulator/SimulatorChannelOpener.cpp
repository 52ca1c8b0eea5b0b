// The test build of the channel library: the bulk channel is a TCP connection
// to the printer simulator's USB test channel.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "libraries/corvanepccompio/BulkChannelOpener.h"
#include "libraries/corvanepccompio/DescriptorWait.h"
#include "libraries/corvanepccompio/simulator/SimulatorEndpoint.h"

namespace platform::usb {
namespace {

constexpr std::chrono::milliseconds kConnectTimeout{2000};

struct AddressListCleanup {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

UniqueFd ConnectTo(const addrinfo& address, Deadline deadline) {
  UniqueFd fd(socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  if (connect(fd.Get(), address.ai_addr, address.ai_addrlen) != 0) {
    // EINPROGRESS means that the connection is under way; any other error ends the attempt on this
    // address.
    if (errno != EINPROGRESS || !WaitForDescriptor(fd.Get(), POLLOUT, deadline)) return {};
    int error = 0;
    socklen_t length = sizeof error;
    // A refused connection also ends the wait, so readiness alone does not prove success; SO_ERROR
    // holds the outcome.
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return {};
  }
  const int noDelay = 1;  // requests are small and answered at once
  // The result is not checked, since the connection works without the option too.
  setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  return fd;
}

}  // namespace

UniqueFd OpenBulkChannelDescriptor(const char* port) {
  // A null port is refused even when the environment variable would supply the endpoint.
  if (port == nullptr) return {};
  const auto endpoint = ChooseSimulatorEndpoint(std::getenv(kSimulatorEndpointVariable), port);
  if (!endpoint) return {};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is known to be a decimal number by now, so no service name needs looking up.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(endpoint->host.c_str(), endpoint->port.c_str(), &hints, &found) != 0) return {};
  const std::unique_ptr<addrinfo, AddressListCleanup> addresses(found);
  // Starts after the name lookup and is shared by all addresses: if the first takes 1.5 s to fail,
  // 0.5 s is left for the rest.
  const Deadline deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    if (UniqueFd fd = ConnectTo(*address, deadline)) return fd;
  }
  return {};
}

}  // namespace platform::usb
