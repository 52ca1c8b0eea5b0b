#include "libraries/raredavurir01/MatchingDevices.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <string>

namespace sdi {
namespace {

// The entries of one device, still in table order.
struct DeviceEntries {
  int interfaceIndex = 0;
  std::vector<const NeighbourEntry*> ipv4;
  std::vector<const NeighbourEntry*> ipv6;
};

bool CarriesAddress(const NeighbourEntry& entry, const HardwareAddress& wanted) {
  return HasUsableState(entry.state) &&
         std::equal(entry.linkAddress.begin(), entry.linkAddress.end(), wanted.begin(), wanted.end());
}

bool IsLinkLocal(const NeighbourEntry& entry) {
  return entry.address[0] == 0xfe && (entry.address[1] & 0xc0) == 0x80;
}

std::string AddressText(const NeighbourEntry& entry) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(entry.family, entry.address.data(), text, sizeof text) == nullptr) return {};
  std::string result = text;
  if (entry.family == AF_INET6 && IsLinkLocal(entry) && !entry.interfaceName.empty()) {
    result += '%';
    result += entry.interfaceName;
  }
  return result;
}

// Lower ranks first; stable sorting keeps table order among equals.
int Ipv6Rank(const NeighbourEntry* entry) {
  return (IsLinkLocal(*entry) ? 2 : 0) + (HasConfirmedState(entry->state) ? 0 : 1);
}

int DeviceRank(const DeviceEntries& device) {
  if (device.ipv4.empty()) return 2;
  return HasConfirmedState(device.ipv4.front()->state) ? 0 : 1;
}

platform::DiscoveredDevice Describe(const DeviceEntries& device) {
  platform::DiscoveredDevice described;
  if (!device.ipv4.empty()) described.ipv4 = AddressText(*device.ipv4.front());
  for (const NeighbourEntry* entry : device.ipv6) described.ipv6.push_back(AddressText(*entry));
  return described;
}

}  // namespace

MatchingDevices FindMatchingDevices(const std::vector<NeighbourEntry>& entries,
                                    const HardwareAddress& wanted) {
  std::vector<DeviceEntries> devices;
  for (const NeighbourEntry& entry : entries) {
    if (!CarriesAddress(entry, wanted)) continue;
    auto device = std::find_if(devices.begin(), devices.end(), [&](const DeviceEntries& known) {
      return known.interfaceIndex == entry.interfaceIndex;
    });
    if (device == devices.end()) device = devices.insert(devices.end(), {entry.interfaceIndex, {}, {}});
    if (entry.family == AF_INET) device->ipv4.push_back(&entry);
    if (entry.family == AF_INET6) device->ipv6.push_back(&entry);
  }
  MatchingDevices result;
  for (DeviceEntries& device : devices) {
    std::stable_sort(device.ipv4.begin(), device.ipv4.end(), [](const auto* left, const auto* right) {
      return HasConfirmedState(left->state) && !HasConfirmedState(right->state);
    });
    std::stable_sort(device.ipv6.begin(), device.ipv6.end(),
                     [](const auto* left, const auto* right) { return Ipv6Rank(left) < Ipv6Rank(right); });
  }
  std::stable_sort(devices.begin(), devices.end(), [](const DeviceEntries& left, const DeviceEntries& right) {
    return DeviceRank(left) < DeviceRank(right);
  });
  for (const DeviceEntries& device : devices) result.devices.push_back(Describe(device));
  result.firstConfirmed = !devices.empty() && DeviceRank(devices.front()) == 0;
  return result;
}

}  // namespace sdi
