#pragma once
// Reads the kernel's IPv4 and IPv6 neighbour tables through the routing
// socket.
#include <vector>

#include "libraries/raredavurir01/NeighbourEntry.h"

namespace sdi {

// Replaces entries with the tables' entries of this thread's network
// namespace. Returns SDI_OK or SDI_ERROR_NEIGHBOUR_TABLE; waits at most a
// second for each part of the kernel's answer.
int ReadNeighboursByNetlink(std::vector<NeighbourEntry>& entries);

}  // namespace sdi
