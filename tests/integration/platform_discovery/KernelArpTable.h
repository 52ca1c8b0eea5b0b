#pragma once
// The resolved entries of the kernel's IPv4 neighbour table of this process,
// as the tests see them independently of the library.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#else
#include <fstream>
#include <sstream>
#endif
#include <string>
#include <vector>

namespace sdi::testing {

struct ArpEntry {
  std::string address;
  std::string hardwareAddress;  // lower case, with ':'
};

#ifdef _WIN32
// The system's older ARP table, which the library does not read. Wine lists
// unresolved entries there as dynamic ones with an all-zero hardware
// address.
inline std::vector<ArpEntry> ResolvedArpEntries() {
  ULONG size = 0;
  if (GetIpNetTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
  auto* table = reinterpret_cast<MIB_IPNETTABLE*>(buffer.data());
  if (GetIpNetTable(table, &size, FALSE) != NO_ERROR) return {};
  std::vector<ArpEntry> entries;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IPNETROW& row = table->table[i];
    const bool resolved = row.dwType == MIB_IPNET_TYPE_DYNAMIC || row.dwType == MIB_IPNET_TYPE_STATIC;
    const bool zero = std::all_of(row.bPhysAddr, row.bPhysAddr + 6, [](BYTE byte) { return byte == 0; });
    if (!resolved || row.dwPhysAddrLen != 6 || zero || (row.bPhysAddr[0] & 1) != 0) continue;
    char address[INET_ADDRSTRLEN] = {};
    in_addr ipv4{};
    ipv4.s_addr = row.dwAddr;
    inet_ntop(AF_INET, &ipv4, address, sizeof address);
    char hardwareAddress[18] = {};
    std::snprintf(hardwareAddress, sizeof hardwareAddress, "%02x:%02x:%02x:%02x:%02x:%02x", row.bPhysAddr[0],
                  row.bPhysAddr[1], row.bPhysAddr[2], row.bPhysAddr[3], row.bPhysAddr[4], row.bPhysAddr[5]);
    entries.push_back({address, hardwareAddress});
  }
  return entries;
}
#else
inline std::vector<ArpEntry> ResolvedArpEntries() {
  constexpr int kComplete = 0x2;
  std::vector<ArpEntry> entries;
  std::ifstream table("/proc/net/arp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string address, type, flags, hardwareAddress;
    if (!(fields >> address >> type >> flags >> hardwareAddress)) continue;
    if ((std::stoi(flags, nullptr, 16) & kComplete) == 0 || hardwareAddress == "00:00:00:00:00:00") continue;
    entries.push_back({address, hardwareAddress});
  }
  return entries;
}
#endif

}  // namespace sdi::testing
