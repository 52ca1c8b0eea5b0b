#include "libraries/raredavurir01/UdpProbes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

#include "platform/system/UniqueFd.h"

namespace sdi {

using platform::UniqueFd;
namespace {

constexpr std::uint16_t kDiscardPort = 9;
// A datagram waiting for its neighbour to resolve counts against its
// socket's send buffer until then; a fresh socket for every few dozen
// probes keeps each buffer from filling.
constexpr std::size_t kProbesPerSocket = 64;

}  // namespace

void SendUdpProbes(const std::vector<std::uint32_t>& targets) {
  UniqueFd socket;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i % kProbesPerSocket == 0) {
      socket = UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    }
    if (!socket) continue;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kDiscardPort);
    target.sin_addr.s_addr = htonl(targets[i]);
    // A probe that cannot be sent only leaves that host unresolved.
    (void)::sendto(socket.Get(), nullptr, 0, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target),
                   sizeof target);
  }
}

}  // namespace sdi
