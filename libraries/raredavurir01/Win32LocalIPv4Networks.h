#pragma once
// The local IPv4 networks as the Windows IP helper lists its adapters
// (GetAdaptersAddresses).
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <vector>

#include "libraries/raredavurir01/ProbeTargets.h"

namespace sdi {

// The IPv4 unicast addresses of the adapters in the list that are up and
// resolve their neighbours (no loopback, point-to-point or tunnel
// adapters), with their on-link prefix lengths.
std::vector<LocalNetwork> NetworksOfAdapters(const IP_ADAPTER_ADDRESSES* adapters);

}  // namespace sdi
