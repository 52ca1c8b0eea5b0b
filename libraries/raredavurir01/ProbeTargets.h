#pragma once
// Chooses the IPv4 hosts to probe so that the kernel resolves the neighbours
// on the local networks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdi {

// An address of this host and the prefix length of its network; addresses
// are in host byte order.
struct LocalNetwork {
  std::uint32_t address = 0;
  int prefixLength = 0;
};

// At most this many probes go out for one search: one for every host of a
// /22 network.
inline constexpr std::size_t kMaxProbeTargets = 1022;

// The host addresses of the networks, except this host's own, without
// duplicates, in the order of the networks, at most kMaxProbeTargets of
// them. Networks larger than a /22 contribute only the /24 around the
// host's own address: probing all of them would take long and flood the
// neighbour table. The network and broadcast addresses are left out (a /31
// has neither, a /32 no other host).
std::vector<std::uint32_t> ProbeTargets(const std::vector<LocalNetwork>& networks);

}  // namespace sdi
