#include "libraries/raredavurir01/DiscoverySession.h"
#include "libraries/raredavurir01/Win32NeighbourSource.h"

namespace sdi {

DiscoverySession& ProcessSession() {
  // Never destroyed: a search still started when the DLL is unloaded would
  // otherwise stop Winsock under the loader lock, which Windows forbids. The
  // system takes back what the process held when it ends.
  static DiscoverySession& session =
      *new DiscoverySession([] { return std::make_unique<Win32NeighbourSource>(); });
  return session;
}

}  // namespace sdi
