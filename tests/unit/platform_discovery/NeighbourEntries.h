#pragma once
// Builds neighbour entries from their text form for the discovery tests.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <cstdint>
#include <stdexcept>
#include <string>

#include "libraries/raredavurir01/HardwareAddress.h"
#include "libraries/raredavurir01/NeighbourEntry.h"

namespace sdi::testing {

// address: dotted IPv4 or IPv6 text; mac: null for an unresolved entry.
inline NeighbourEntry MakeEntry(int interfaceIndex, const std::string& interfaceName, const std::string& address,
                                const char* mac, std::uint16_t state) {
  NeighbourEntry entry;
  entry.interfaceIndex = interfaceIndex;
  entry.interfaceName = interfaceName;
  entry.family = address.find(':') == std::string::npos ? AF_INET : AF_INET6;
  entry.state = state;
  if (inet_pton(entry.family, address.c_str(), entry.address.data()) != 1) {
    throw std::invalid_argument("bad address in test: " + address);
  }
  if (mac != nullptr) {
    const auto link = ParseHardwareAddress(mac);
    if (!link) throw std::invalid_argument(std::string("bad hardware address in test: ") + mac);
    entry.linkAddress.assign(link->begin(), link->end());
  }
  return entry;
}

}  // namespace sdi::testing
