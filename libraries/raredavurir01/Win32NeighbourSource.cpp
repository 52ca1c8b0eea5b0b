#include "libraries/raredavurir01/Win32NeighbourSource.h"

#include "libraries/raredavurir01/LocalIPv4Networks.h"
#include "libraries/raredavurir01/ProbeTargets.h"
#include "libraries/raredavurir01/UdpProbes.h"
#include "libraries/raredavurir01/Win32NeighbourTable.h"

namespace sdi {

void Win32NeighbourSource::Probe() {
  if (winsock_.Started()) SendUdpProbes(ProbeTargets(LocalIPv4Networks()));
}

int Win32NeighbourSource::Read(std::vector<NeighbourEntry>& entries) { return ReadNeighboursFromIpNetTable(entries); }

}  // namespace sdi
