#pragma once
// One entry of the kernel's neighbour tables (ARP for IPv4, NDP for IPv6).
#ifdef _WIN32
#include <winsock2.h>

#include "libraries/raredavurir01/NeighbourStates.h"
#else
#include <linux/neighbour.h>
#include <sys/socket.h>
#endif

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sdi {

struct NeighbourEntry {
  int interfaceIndex = 0;
  std::string interfaceName;                 // empty when unknown
  int family = AF_UNSPEC;                    // AF_INET or AF_INET6
  std::array<std::uint8_t, 16> address{};    // the first 4 bytes for AF_INET
  std::vector<std::uint8_t> linkAddress;     // empty while unresolved
  std::uint16_t state = NUD_NONE;            // one NUD_* value
};

// The entry holds a link-layer address the kernel believes (not failed or
// still being resolved).
inline bool HasUsableState(std::uint16_t state) {
  return (state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP)) != 0;
}

// The link-layer address was confirmed recently or is fixed.
inline bool HasConfirmedState(std::uint16_t state) {
  return (state & (NUD_REACHABLE | NUD_PERMANENT | NUD_NOARP)) != 0;
}

}  // namespace sdi
