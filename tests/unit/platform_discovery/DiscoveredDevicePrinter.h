#pragma once
// Lets test failures show a discovered device as its addresses.
#include <ostream>

#include "platform/discovery/DiscoveredDevice.h"

namespace platform {

inline void PrintTo(const DiscoveredDevice& device, std::ostream* out) {
  *out << "{ipv4 " << device.ipv4 << ", ipv6";
  for (const auto& address : device.ipv6) *out << ' ' << address;
  *out << '}';
}

}  // namespace platform
