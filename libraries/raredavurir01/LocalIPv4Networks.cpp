#include "libraries/raredavurir01/LocalIPv4Networks.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <bit>
#include <memory>

namespace sdi {
namespace {

struct InterfaceListDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

bool ResolvesNeighbours(const ifaddrs& interface) {
  const unsigned flags = interface.ifa_flags;
  return (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
         (flags & (IFF_LOOPBACK | IFF_POINTOPOINT | IFF_NOARP)) == 0;
}

std::uint32_t HostOrder(const sockaddr* address) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

std::vector<LocalNetwork> LocalIPv4Networks() {
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return {};
  const std::unique_ptr<ifaddrs, InterfaceListDeleter> list(head);
  std::vector<LocalNetwork> networks;
  for (const ifaddrs* interface = head; interface != nullptr; interface = interface->ifa_next) {
    if (interface->ifa_addr == nullptr || interface->ifa_netmask == nullptr ||
        interface->ifa_addr->sa_family != AF_INET || !ResolvesNeighbours(*interface)) {
      continue;
    }
    networks.push_back({HostOrder(interface->ifa_addr), std::popcount(HostOrder(interface->ifa_netmask))});
  }
  return networks;
}

}  // namespace sdi
