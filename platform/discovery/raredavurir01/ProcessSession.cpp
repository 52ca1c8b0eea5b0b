/*
 * Holds the process's one discovery session, created on first use with a factory for kernel
 * neighbour sources.
 */
#include "platform/discovery/raredavurir01/DiscoverySession.h"
#include "platform/discovery/raredavurir01/KernelNeighbourSource.h"

namespace sdi {

DiscoverySession& ProcessSession() {
  static DiscoverySession session([] { return std::make_unique<KernelNeighbourSource>(); });
  return session;
}

}  // namespace sdi
