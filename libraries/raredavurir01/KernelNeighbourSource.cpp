#include "libraries/raredavurir01/KernelNeighbourSource.h"

#include <net/if.h>

#include "libraries/raredavurir01/LocalIPv4Networks.h"
#include "libraries/raredavurir01/NetlinkNeighbourDump.h"
#include "libraries/raredavurir01/ProbeTargets.h"
#include "libraries/raredavurir01/ProcArpTable.h"
#include "libraries/raredavurir01/UdpProbes.h"
#include "libraries/raredavurir01/sdi.h"

namespace sdi {
namespace {

// Fills in the interface name or index that the table did not give.
void NameInterfaces(std::vector<NeighbourEntry>& entries) {
  for (NeighbourEntry& entry : entries) {
    if (entry.interfaceName.empty() && entry.interfaceIndex > 0) {
      char name[IF_NAMESIZE] = {};
      if (if_indextoname(static_cast<unsigned>(entry.interfaceIndex), name) != nullptr) entry.interfaceName = name;
    } else if (entry.interfaceIndex == 0 && !entry.interfaceName.empty()) {
      entry.interfaceIndex = static_cast<int>(if_nametoindex(entry.interfaceName.c_str()));
    }
  }
}

}  // namespace

void KernelNeighbourSource::Probe() { SendUdpProbes(ProbeTargets(LocalIPv4Networks())); }

int KernelNeighbourSource::Read(std::vector<NeighbourEntry>& entries) {
  int result = ReadNeighboursByNetlink(entries);
  if (result != SDI_OK) result = ReadNeighboursFromProcArp(entries);
  if (result == SDI_OK) NameInterfaces(entries);
  return result;
}

}  // namespace sdi
