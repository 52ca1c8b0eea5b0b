#pragma once
// The resolved entries of the kernel's IPv4 neighbour table of this process,
// as the tests see them independently of the library.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sdi::testing {

struct ArpEntry {
  std::string address;
  std::string hardwareAddress;  // lower case, with ':'
};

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

}  // namespace sdi::testing
