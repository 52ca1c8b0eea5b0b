#include "libraries/raredavurir01/Win32LocalIPv4Networks.h"

#include <cstdint>
#include <vector>

#include "libraries/raredavurir01/LocalIPv4Networks.h"

namespace sdi {
namespace {

// Enough for a few adapters; the system says when it needs more.
constexpr ULONG kFirstBufferSize = 16 * 1024;
constexpr int kListAttempts = 4;
constexpr ULONG kListFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;

bool ResolvesNeighbours(const IP_ADAPTER_ADDRESSES& adapter) {
  return adapter.OperStatus == IfOperStatusUp && adapter.IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
         adapter.IfType != IF_TYPE_PPP && adapter.IfType != IF_TYPE_TUNNEL;
}

}  // namespace

std::vector<LocalNetwork> NetworksOfAdapters(const IP_ADAPTER_ADDRESSES* adapters) {
  std::vector<LocalNetwork> networks;
  for (const IP_ADAPTER_ADDRESSES* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
    if (!ResolvesNeighbours(*adapter)) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const SOCKADDR* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET ||
          unicast->Address.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in))) {
        continue;
      }
      const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
      networks.push_back({ntohl(ipv4->sin_addr.s_addr), unicast->OnLinkPrefixLength});
    }
  }
  return networks;
}

std::vector<LocalNetwork> LocalIPv4Networks() {
  ULONG size = kFirstBufferSize;
  for (int attempt = 0; attempt < kListAttempts; ++attempt) {
    // Kept as 64-bit words, so that the list is aligned for its structures.
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    const ULONG result = GetAdaptersAddresses(AF_INET, kListFlags, nullptr, adapters, &size);
    if (result == ERROR_SUCCESS) return NetworksOfAdapters(adapters);
    if (result != ERROR_BUFFER_OVERFLOW) return {};
  }
  return {};
}

}  // namespace sdi
