#include "libraries/raredavurir01/Win32NeighbourTable.h"

#include <netioapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "libraries/raredavurir01/sdi.h"

namespace sdi {
namespace {

struct MibTableDeleter {
  void operator()(MIB_IPNET_TABLE2* table) const { FreeMibTable(table); }
};

std::uint16_t StateOfRow(const MIB_IPNET_ROW2& row) {
  if (row.IsUnreachable) return NUD_FAILED;
  switch (row.State) {
    case NlnsIncomplete:
      return NUD_INCOMPLETE;
    case NlnsProbe:
      return NUD_PROBE;
    case NlnsDelay:
      return NUD_DELAY;
    case NlnsStale:
      return NUD_STALE;
    case NlnsReachable:
      return NUD_REACHABLE;
    case NlnsPermanent:
      return NUD_PERMANENT;
    case NlnsUnreachable:
    default:
      return NUD_FAILED;
  }
}

// Appends the rows of one address family's table; false when the table
// cannot be read. An empty table is no failure: nothing was resolved yet.
bool AppendFamilyTable(ADDRESS_FAMILY family, std::vector<NeighbourEntry>& entries) {
  MIB_IPNET_TABLE2* rows = nullptr;
  const DWORD result = GetIpNetTable2(family, &rows);
  const std::unique_ptr<MIB_IPNET_TABLE2, MibTableDeleter> table(rows);
  if (result == ERROR_NOT_FOUND) return true;
  if (result != NO_ERROR || !table) return false;
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    if (auto entry = NeighbourEntryOfRow(table->Table[i])) entries.push_back(std::move(*entry));
  }
  return true;
}

}  // namespace

std::optional<NeighbourEntry> NeighbourEntryOfRow(const MIB_IPNET_ROW2& row) {
  NeighbourEntry entry;
  entry.family = row.Address.si_family;
  if (entry.family == AF_INET) {
    std::memcpy(entry.address.data(), &row.Address.Ipv4.sin_addr, 4);
  } else if (entry.family == AF_INET6) {
    std::memcpy(entry.address.data(), &row.Address.Ipv6.sin6_addr, 16);
  } else {
    return std::nullopt;
  }
  entry.interfaceIndex = static_cast<int>(row.InterfaceIndex);
  entry.interfaceName = std::to_string(row.InterfaceIndex);
  entry.state = StateOfRow(row);
  const std::size_t linkLength = std::min<std::size_t>(row.PhysicalAddressLength, sizeof row.PhysicalAddress);
  entry.linkAddress.assign(row.PhysicalAddress, row.PhysicalAddress + linkLength);
  return entry;
}

int ReadNeighboursFromIpNetTable(std::vector<NeighbourEntry>& entries) {
  entries.clear();
  if (!AppendFamilyTable(AF_INET, entries)) {
    entries.clear();
    return SDI_ERROR_NEIGHBOUR_TABLE;
  }
  // Without an IPv6 stack the system has no IPv6 table; the devices are
  // then found by their IPv4 addresses alone.
  AppendFamilyTable(AF_INET6, entries);
  return SDI_OK;
}

}  // namespace sdi
