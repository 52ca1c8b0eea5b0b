#include "libraries/raredavurir01/ProbeTargets.h"

#include <algorithm>
#include <unordered_set>

namespace sdi {
namespace {

constexpr int kWholeNetworkPrefix = 22;
constexpr int kAroundHostPrefix = 24;

std::uint32_t Mask(int prefixLength) {
  return prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(prefixLength, 32));
}

}  // namespace

std::vector<std::uint32_t> ProbeTargets(const std::vector<LocalNetwork>& networks) {
  std::vector<std::uint32_t> targets;
  // The host's own addresses are never probed.
  std::unordered_set<std::uint32_t> seen;
  for (const LocalNetwork& network : networks) seen.insert(network.address);
  for (const LocalNetwork& network : networks) {
    const int prefixLength = std::clamp(network.prefixLength, 0, 32);
    const std::uint32_t networkMask = Mask(prefixLength);
    const std::uint32_t rangeMask =
        Mask(prefixLength >= kWholeNetworkPrefix ? prefixLength : kAroundHostPrefix);
    const std::uint32_t networkAddress = network.address & networkMask;
    const std::uint32_t broadcastAddress = networkAddress | ~networkMask;
    const bool hasNetworkAndBroadcast = prefixLength <= 30;
    const std::uint32_t first = network.address & rangeMask;
    const std::uint32_t last = first | ~rangeMask;
    for (std::uint64_t candidate = first; candidate <= last; ++candidate) {
      const auto host = static_cast<std::uint32_t>(candidate);
      if (hasNetworkAndBroadcast && (host == networkAddress || host == broadcastAddress)) continue;
      if (targets.size() == kMaxProbeTargets) return targets;
      if (seen.insert(host).second) targets.push_back(host);
    }
  }
  return targets;
}

}  // namespace sdi
