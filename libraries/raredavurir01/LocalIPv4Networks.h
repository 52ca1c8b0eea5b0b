#pragma once
// The IPv4 networks this host is attached to, where neighbours can answer.
#include <vector>

#include "libraries/raredavurir01/ProbeTargets.h"

namespace sdi {

// The IPv4 addresses of the interfaces that are up, not loopback and
// resolve their neighbours (no point-to-point or no-ARP links), with their
// prefix lengths. Empty when the interfaces cannot be listed.
std::vector<LocalNetwork> LocalIPv4Networks();

}  // namespace sdi
