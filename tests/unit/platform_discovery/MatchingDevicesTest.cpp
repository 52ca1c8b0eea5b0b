#include "libraries/raredavurir01/MatchingDevices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/platform_discovery/DiscoveredDevicePrinter.h"
#include "tests/unit/platform_discovery/NeighbourEntries.h"

namespace sdi {
namespace {

using platform::DiscoveredDevice;
using testing::MakeEntry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPrinter = "00:1a:2b:3c:4d:ef";
constexpr const char* kOther = "00:1a:2b:3c:4d:00";
// Dereferenced during static initialisation, before a test runs, so kPrinter must stay a text that
// ParseHardwareAddress accepts.
const HardwareAddress kWanted = *ParseHardwareAddress(kPrinter);

TEST(MatchingDevices, SameAddressOnTwoInterfacesGivesTwoDevicesInTableOrder) {
  const std::vector<NeighbourEntry> entries{
      MakeEntry(3, "eth1", "10.1.0.20", kPrinter, NUD_REACHABLE),
      MakeEntry(2, "eth0", "192.0.2.30", kOther, NUD_REACHABLE),
      MakeEntry(2, "eth0", "192.0.2.20", kPrinter, NUD_REACHABLE),
      MakeEntry(3, "eth1", "fd01::20", kPrinter, NUD_STALE),
  };
  const MatchingDevices found = FindMatchingDevices(entries, kWanted);
  // Both devices have a reachable IPv4 address, so table order decides: eth1 leads although its
  // index 3 is higher than eth0's 2.
  EXPECT_THAT(found.devices, ElementsAre(DiscoveredDevice{"10.1.0.20", {"fd01::20"}},
                                         DiscoveredDevice{"192.0.2.20", {}}));
  EXPECT_TRUE(found.firstConfirmed);
}

TEST(MatchingDevices, DeviceWithConfirmedIPv4ComesBeforeEarlierOnes) {
  const std::vector<NeighbourEntry> entries{
      MakeEntry(4, "eth2", "fd02::20", kPrinter, NUD_REACHABLE),
      MakeEntry(3, "eth1", "10.1.0.20", kPrinter, NUD_STALE),
      MakeEntry(2, "eth0", "192.0.2.20", kPrinter, NUD_REACHABLE),
  };
  const MatchingDevices found = FindMatchingDevices(entries, kWanted);
  ASSERT_EQ(found.devices.size(), 3u);
  // eth0 is last in the table but has the only reachable IPv4 address, so it moves to the front.
  // eth2 has no IPv4 address and falls behind eth1, although its IPv6 entry is reachable and comes
  // first.
  EXPECT_EQ(found.devices[0].ipv4, "192.0.2.20");
  EXPECT_EQ(found.devices[1].ipv4, "10.1.0.20");
  EXPECT_EQ(found.devices[2].ipv4, "0.0.0.0");
}

TEST(MatchingDevices, DeviceWithoutIPv4ReportsZeroAddressAndItsIPv6Addresses) {
  const std::vector<NeighbourEntry> entries{
      MakeEntry(2, "eth0", "fd00::20", kPrinter, NUD_STALE),
      MakeEntry(2, "eth0", "2001:db8::20", kPrinter, NUD_STALE),
  };
  const MatchingDevices found = FindMatchingDevices(entries, kWanted);
  EXPECT_THAT(found.devices, ElementsAre(DiscoveredDevice{"0.0.0.0", {"fd00::20", "2001:db8::20"}}));
  EXPECT_FALSE(found.firstConfirmed);
}

TEST(MatchingDevices, FailedAndUnresolvedEntriesAreSkipped) {
  const std::vector<NeighbourEntry> entries{
      MakeEntry(2, "eth0", "192.0.2.21", kPrinter, NUD_FAILED),
      MakeEntry(2, "eth0", "192.0.2.22", nullptr, NUD_INCOMPLETE),
      MakeEntry(2, "eth0", "192.0.2.23", kPrinter, NUD_INCOMPLETE),
      MakeEntry(2, "eth0", "192.0.2.24", kPrinter, NUD_NONE),
      MakeEntry(2, "eth0", "fd00::21", kPrinter, NUD_FAILED),
  };
  // The state alone rules an entry out: all rows but .22 carry the wanted hardware address and are
  // still skipped.
  EXPECT_THAT(FindMatchingDevices(entries, kWanted).devices, IsEmpty());

  std::vector<NeighbourEntry> withOneGood = entries;
  // NUD_PROBE means the address is being checked again, not that it failed, so this row gives a
  // device.
  withOneGood.push_back(MakeEntry(2, "eth0", "192.0.2.25", kPrinter, NUD_PROBE));
  EXPECT_THAT(FindMatchingDevices(withOneGood, kWanted).devices,
              ElementsAre(DiscoveredDevice{"192.0.2.25", {}}));
}

TEST(MatchingDevices, ConfirmedAddressWinsWithinADevice) {
  // After a printer moves, its old address lingers unconfirmed in the table.
  const std::vector<NeighbourEntry> entries{
      MakeEntry(2, "eth0", "192.0.2.20", kPrinter, NUD_PROBE),
      MakeEntry(2, "eth0", "192.0.2.40", kPrinter, NUD_REACHABLE),
      MakeEntry(2, "eth0", "fe80::21a:2bff:fe3c:4def", kPrinter, NUD_REACHABLE),
      MakeEntry(2, "eth0", "fd00::20", kPrinter, NUD_STALE),
      MakeEntry(2, "eth0", "fd00::40", kPrinter, NUD_REACHABLE),
  };
  const MatchingDevices found = FindMatchingDevices(entries, kWanted);
  // A device has one IPv4 address, so the reachable .40 displaces the earlier .20. Among the IPv6
  // addresses the link-local one goes last even though it is reachable, and it carries %eth0
  // because an fe80 address is ambiguous without its interface.
  EXPECT_THAT(found.devices, ElementsAre(DiscoveredDevice{
                                 "192.0.2.40", {"fd00::40", "fd00::20", "fe80::21a:2bff:fe3c:4def%eth0"}}));
  EXPECT_TRUE(found.firstConfirmed);
}

TEST(MatchingDevices, OnlyUnconfirmedIPv4LeavesTheAnswerOpen) {
  const std::vector<NeighbourEntry> entries{MakeEntry(2, "eth0", "192.0.2.20", kPrinter, NUD_STALE)};
  const MatchingDevices found = FindMatchingDevices(entries, kWanted);
  EXPECT_THAT(found.devices, ElementsAre(DiscoveredDevice{"192.0.2.20", {}}));
  // The address is still reported, but a stale entry does not confirm it.
  EXPECT_FALSE(found.firstConfirmed);
}

}  // namespace
}  // namespace sdi
