#pragma once
// Reads the kernel's IPv4 neighbour table from its text form in /proc, for
// systems where the routing socket cannot be used.
#include <istream>
#include <string>
#include <vector>

#include "libraries/raredavurir01/NeighbourEntry.h"

namespace sdi {

// Appends the entries of the table text (a heading line, then one line an
// entry: address, hardware type, flags, hardware address, mask, device).
// Lines that do not parse are skipped. Entries carry the interface name; the
// interface index is left 0.
void ParseProcArpTable(std::istream& table, std::vector<NeighbourEntry>& entries);

// Replaces entries with the table of this thread's network namespace.
// Returns SDI_OK or SDI_ERROR_NEIGHBOUR_TABLE.
int ReadNeighboursFromProcArp(std::vector<NeighbourEntry>& entries);

}  // namespace sdi
