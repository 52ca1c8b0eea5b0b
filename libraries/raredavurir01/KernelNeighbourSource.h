#pragma once
// Neighbour entries from the kernel of this thread's network namespace,
// after a UDP probe of the local IPv4 networks.
#include "libraries/raredavurir01/NeighbourSource.h"

namespace sdi {

class KernelNeighbourSource : public NeighbourSource {
 public:
  void Probe() override;
  // The routing socket's dump of the IPv4 and IPv6 tables; when that cannot
  // be had, the IPv4 table's text form in /proc.
  int Read(std::vector<NeighbourEntry>& entries) override;
};

}  // namespace sdi
