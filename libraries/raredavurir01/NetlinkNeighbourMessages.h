#pragma once
// Reads the answer of the kernel's routing socket to a neighbour table dump.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "libraries/raredavurir01/NeighbourEntry.h"

namespace sdi {

enum class DumpProgress {
  kMore,    // the dump goes on in the next datagram
  kDone,    // the end of the dump was read
  kFailed,  // the kernel refused the dump or the datagram is malformed
};

// Appends the IPv4 and IPv6 neighbours of one received datagram to entries.
// Messages with another sequence number are passed over; a neighbour
// message that does not parse is skipped.
DumpProgress ParseNeighbourMessages(std::span<const std::byte> datagram, std::uint32_t sequence,
                                    std::vector<NeighbourEntry>& entries);

}  // namespace sdi
