#include "libraries/raredavurir01/DiscoverySession.h"
#include "libraries/raredavurir01/KernelNeighbourSource.h"

namespace sdi {

DiscoverySession& ProcessSession() {
  static DiscoverySession session([] { return std::make_unique<KernelNeighbourSource>(); });
  return session;
}

}  // namespace sdi
