#include "libraries/raredavurir01/ProcArpTable.h"

#include <arpa/inet.h>
#include <net/if_arp.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "libraries/raredavurir01/HardwareAddress.h"
#include "libraries/raredavurir01/sdi.h"

namespace sdi {
namespace {

// The thread's own view first: /proc/net follows the process's first thread.
constexpr const char* kTablePaths[] = {"/proc/thread-self/net/arp", "/proc/net/arp"};

std::optional<unsigned> ParseHexNumber(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::uint16_t StateFromFlags(unsigned flags) {
  if ((flags & ATF_PERM) != 0) return NUD_PERMANENT;
  // The table does not tell how recently the address was confirmed.
  if ((flags & ATF_COM) != 0) return NUD_STALE;
  return NUD_INCOMPLETE;
}

std::optional<NeighbourEntry> ParseLine(const std::string& line) {
  std::istringstream fields(line);
  std::string address, hardwareType, flags, hardwareAddress, mask, device;
  if (!(fields >> address >> hardwareType >> flags >> hardwareAddress >> mask >> device)) return std::nullopt;
  NeighbourEntry entry;
  entry.family = AF_INET;
  entry.interfaceName = device;
  if (inet_pton(AF_INET, address.c_str(), entry.address.data()) != 1) return std::nullopt;
  const auto flagBits = ParseHexNumber(flags);
  if (!flagBits) return std::nullopt;
  entry.state = StateFromFlags(*flagBits);
  if (const auto link = ParseHardwareAddress(hardwareAddress)) entry.linkAddress.assign(link->begin(), link->end());
  return entry;
}

}  // namespace

void ParseProcArpTable(std::istream& table, std::vector<NeighbourEntry>& entries) {
  std::string line;
  if (!std::getline(table, line)) return;  // the heading
  while (std::getline(table, line)) {
    if (auto entry = ParseLine(line)) entries.push_back(std::move(*entry));
  }
}

int ReadNeighboursFromProcArp(std::vector<NeighbourEntry>& entries) {
  entries.clear();
  for (const char* path : kTablePaths) {
    std::ifstream table(path);
    if (!table) continue;
    ParseProcArpTable(table, entries);
    if (!table.bad()) return SDI_OK;
    entries.clear();
  }
  return SDI_ERROR_NEIGHBOUR_TABLE;
}

}  // namespace sdi
