#pragma once
// Sends the probes that make the kernel resolve neighbours.
#include <cstdint>
#include <vector>

namespace sdi {

// Sends one empty UDP datagram to the discard port of every target (host
// byte order) without waiting: to send it the kernel must first learn the
// target's hardware address, and the answer lands in its neighbour table.
// Targets that cannot be reached are passed over.
void SendUdpProbes(const std::vector<std::uint32_t>& targets);

}  // namespace sdi
