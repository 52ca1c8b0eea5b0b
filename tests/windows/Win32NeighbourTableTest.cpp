// The rows of the Windows neighbour table as the discovery reads them, and
// what the search makes of them.
#include "libraries/raredavurir01/Win32NeighbourTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "libraries/raredavurir01/MatchingDevices.h"
#include "tests/unit/platform_discovery/DiscoveredDevicePrinter.h"

namespace sdi {
namespace {

using ::testing::ElementsAre;

// Builds neighbour rows in memory with Row and passes them to NeighbourEntryOfRow, so no result
// depends on the machine's real table. The parameterised cases vary the state and the unreachable
// flag. The single tests check the copied fields, a missing or overlong hardware address and a
// foreign address family. The last test feeds several converted entries to FindMatchingDevices,
// which groups them by hardware address.
constexpr const char* kPrinter = "00:1a:2b:3c:4d:ef";

// A row for address (IPv4 or IPv6 text) on interface index; mac null for
// an unresolved row.
MIB_IPNET_ROW2 Row(const std::string& address, ULONG index, const char* mac, NL_NEIGHBOR_STATE state) {
  // Zeroed first, so with a null mac the hardware address length stays 0, which is how an
  // unresolved row looks.
  MIB_IPNET_ROW2 row{};
  if (address.find(':') == std::string::npos) {
    row.Address.si_family = AF_INET;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &row.Address.Ipv4.sin_addr), 1) << address;
  } else {
    row.Address.si_family = AF_INET6;
    EXPECT_EQ(inet_pton(AF_INET6, address.c_str(), &row.Address.Ipv6.sin6_addr), 1) << address;
  }
  row.InterfaceIndex = index;
  row.State = state;
  if (mac != nullptr) {
    const auto link = ParseHardwareAddress(mac);
    EXPECT_TRUE(link.has_value()) << mac;
    if (link) std::memcpy(row.PhysicalAddress, link->data(), link->size());
    row.PhysicalAddressLength = 6;
  }
  return row;
}

struct StateCase {
  const char* name;
  NL_NEIGHBOR_STATE state;
  bool unreachableFlag;
  std::uint16_t expected;
};

class RowState : public ::testing::TestWithParam<StateCase> {};

TEST_P(RowState, BecomesTheEntrysState) {
  MIB_IPNET_ROW2 row = Row("192.0.2.20", 7, kPrinter, GetParam().state);
  row.IsUnreachable = GetParam().unreachableFlag;
  const auto entry = NeighbourEntryOfRow(row);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->state, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, RowState,
    ::testing::Values(StateCase{"Unreachable", NlnsUnreachable, false, NUD_FAILED},
                      StateCase{"Incomplete", NlnsIncomplete, false, NUD_INCOMPLETE},
                      StateCase{"Probe", NlnsProbe, false, NUD_PROBE}, StateCase{"Delay", NlnsDelay, false, NUD_DELAY},
                      StateCase{"Stale", NlnsStale, false, NUD_STALE},
                      StateCase{"Reachable", NlnsReachable, false, NUD_REACHABLE},
                      StateCase{"Permanent", NlnsPermanent, false, NUD_PERMANENT},
                      StateCase{"ReachableButFlaggedUnreachable", NlnsReachable, true, NUD_FAILED},
                      StateCase{"UnknownState", static_cast<NL_NEIGHBOR_STATE>(42), false, NUD_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Win32NeighbourRow, CarriesAddressInterfaceAndHardwareAddress) {
  const auto entry = NeighbourEntryOfRow(Row("192.0.2.20", 7, kPrinter, NlnsReachable));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->family, AF_INET);
  EXPECT_THAT(std::vector<std::uint8_t>(entry->address.begin(), entry->address.begin() + 4),
              ElementsAre(192, 0, 2, 20));
  EXPECT_EQ(entry->interfaceIndex, 7);
  EXPECT_EQ(entry->interfaceName, "7");
  EXPECT_THAT(entry->linkAddress, ElementsAre(0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xef));
}

TEST(Win32NeighbourRow, UnresolvedRowHasNoHardwareAddress) {
  const auto entry = NeighbourEntryOfRow(Row("192.0.2.20", 7, nullptr, NlnsIncomplete));
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(entry->linkAddress.empty());
}

TEST(Win32NeighbourRow, OverlongHardwareAddressLengthIsCut) {
  MIB_IPNET_ROW2 row = Row("192.0.2.20", 7, kPrinter, NlnsReachable);
  // The length must be limited to the array in the row, since copying 4096 bytes would read past
  // its end.
  row.PhysicalAddressLength = 4096;
  const auto entry = NeighbourEntryOfRow(row);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->linkAddress.size(), sizeof row.PhysicalAddress);
}

TEST(Win32NeighbourRow, RowOfAnotherFamilyIsPassedOver) {
  MIB_IPNET_ROW2 row = Row("192.0.2.20", 7, kPrinter, NlnsReachable);
  row.Address.si_family = AF_UNSPEC;
  EXPECT_FALSE(NeighbourEntryOfRow(row).has_value());
}

TEST(Win32NeighbourRow, LinkLocalAddressCarriesTheInterfaceIndexAsZone) {
  const std::vector<NeighbourEntry> entries{*NeighbourEntryOfRow(Row("fe80::20", 12, kPrinter, NlnsReachable)),
                                            *NeighbourEntryOfRow(Row("192.0.2.20", 12, kPrinter, NlnsStale)),
                                            *NeighbourEntryOfRow(Row("fd00::20", 12, kPrinter, NlnsStale))};
  const MatchingDevices found = FindMatchingDevices(entries, *ParseHardwareAddress(kPrinter));
  // The entries went in as fe80, IPv4, fd00 and come out as one device: IPv4 leads, then fd00::20,
  // then the link-local address, which alone gets the zone %12.
  EXPECT_THAT(found.devices, ElementsAre(platform::DiscoveredDevice{"192.0.2.20", {"fd00::20", "fe80::20%12"}}));
  EXPECT_FALSE(found.firstConfirmed);
}

}  // namespace
}  // namespace sdi
