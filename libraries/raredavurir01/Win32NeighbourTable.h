#pragma once
// Reads the IPv4 and IPv6 neighbour tables of Windows through the IP helper
// (GetIpNetTable2).
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <optional>
#include <vector>

#include "libraries/raredavurir01/NeighbourEntry.h"

namespace sdi {

// The entry of one row of the table; nothing for a row of another address
// family. The interface name is the interface index in decimal, the zone
// Windows gives link-local addresses ("fe80::1%12"). A row the system marks
// unreachable counts as failed, whatever its state says.
std::optional<NeighbourEntry> NeighbourEntryOfRow(const MIB_IPNET_ROW2& row);

// Replaces entries with the rows of the IPv4 and IPv6 tables. Returns SDI_OK,
// or SDI_ERROR_NEIGHBOUR_TABLE when the IPv4 table cannot be read.
int ReadNeighboursFromIpNetTable(std::vector<NeighbourEntry>& entries);

}  // namespace sdi
