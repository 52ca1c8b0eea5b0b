#include "libraries/raredavurir01/UdpProbes.h"

#include <winsock2.h>

#include <cstddef>

namespace sdi {
namespace {

constexpr u_short kDiscardPort = 9;
// A datagram waiting for its neighbour to resolve holds on to its socket's
// send buffer until then; a fresh socket for every few dozen probes keeps
// each buffer from filling.
constexpr std::size_t kProbesPerSocket = 64;

class ProbeSocket {
 public:
  ProbeSocket() = default;
  ProbeSocket(const ProbeSocket&) = delete;
  ProbeSocket& operator=(const ProbeSocket&) = delete;
  ~ProbeSocket() { Close(); }

  // Replaces the socket with a fresh non-blocking one; false when none
  // could be had.
  bool Renew() {
    Close();
    socket_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket_ == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) Close();
    return socket_ != INVALID_SOCKET;
  }
  bool Open() const { return socket_ != INVALID_SOCKET; }
  SOCKET Get() const { return socket_; }

 private:
  void Close() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace

void SendUdpProbes(const std::vector<std::uint32_t>& targets) {
  ProbeSocket socket;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i % kProbesPerSocket == 0) socket.Renew();
    if (!socket.Open()) continue;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kDiscardPort);
    target.sin_addr.s_addr = htonl(targets[i]);
    // A probe that cannot be sent only leaves that host unresolved.
    (void)::sendto(socket.Get(), nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  }
}

}  // namespace sdi
