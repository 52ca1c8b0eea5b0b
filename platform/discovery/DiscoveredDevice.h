#pragma once
// One device found by the discovery library: its addresses as text.
#include <string>
#include <vector>

namespace platform {

struct DiscoveredDevice {
  std::string ipv4 = "0.0.0.0";   // dotted text; "0.0.0.0" when it has none
  std::vector<std::string> ipv6;  // best first

  bool operator==(const DiscoveredDevice&) const = default;
};

}  // namespace platform
