#pragma once
// Turns neighbour entries into the devices that carry a wanted hardware
// address.
#include <vector>

#include "libraries/raredavurir01/HardwareAddress.h"
#include "libraries/raredavurir01/NeighbourEntry.h"
#include "platform/discovery/DiscoveredDevice.h"

namespace sdi {

struct MatchingDevices {
  std::vector<platform::DiscoveredDevice> devices;  // best first
  // The first device's IPv4 address comes from a confirmed entry, so
  // waiting longer cannot give a better answer.
  bool firstConfirmed = false;
};

// One device per interface on which the hardware address is seen; entries
// that are failed or unresolved are ignored. A device's IPv4 address is its
// first confirmed one, else its first one ("0.0.0.0" without any); its IPv6
// addresses come global first, confirmed before unconfirmed, link-local ones
// with their zone ("fe80::1%eth0"). Devices with a confirmed IPv4 address
// come first, then those with any IPv4 address, then the others; within
// these, in the order the table lists them.
MatchingDevices FindMatchingDevices(const std::vector<NeighbourEntry>& entries,
                                    const HardwareAddress& wanted);

}  // namespace sdi
