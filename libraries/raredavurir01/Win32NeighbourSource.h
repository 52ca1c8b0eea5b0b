#pragma once
// Neighbour entries from the Windows IP helper's table, after a UDP probe of
// the local IPv4 networks. Winsock stays started while the source lives,
// that is from the search's startup to its shutdown.
#include "libraries/raredavurir01/NeighbourSource.h"
#include "platform/win32/WinsockSession.h"

namespace sdi {

class Win32NeighbourSource : public NeighbourSource {
 public:
  void Probe() override;
  int Read(std::vector<NeighbourEntry>& entries) override;

 private:
  platform::WinsockSession winsock_;
};

}  // namespace sdi
