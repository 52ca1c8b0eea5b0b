#include "libraries/raredavurir01/ProcArpTable.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace sdi {
namespace {

using ::testing::IsEmpty;

// Reads the address bytes as IPv4, so it suits only AF_INET entries.
std::string AddressText(const NeighbourEntry& entry) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, entry.address.data(), text, sizeof text);
  return text;
}

TEST(ProcArpTable, ReadsEntriesWithTheirStateAndDevice) {
  std::istringstream table(
      "IP address       HW type     Flags       HW address            Mask     Device\n"
      "192.0.2.1        0x1         0x2         02:fc:00:00:00:05     *        eth0\n"
      "192.0.2.9        0x1         0x6         00:1a:2b:3c:4d:ef     *        eth1\n"
      "192.0.2.7        0x1         0x0         00:00:00:00:00:00     *        eth0\n"
      "not an entry\n"
      "192.0.2.300      0x1         0x2         02:fc:00:00:00:05     *        eth0\n"
      "192.0.2.8        0x1         0xZ         02:fc:00:00:00:05     *        eth0\n");
  std::vector<NeighbourEntry> entries;
  ParseProcArpTable(table, entries);

  // Of the six lines below the heading, three are dropped: the plain words, the octet 300 and the
  // flags 0xZ.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(AddressText(entries[0]), "192.0.2.1");
  EXPECT_EQ(entries[0].family, AF_INET);
  EXPECT_EQ(entries[0].interfaceName, "eth0");
  EXPECT_EQ(entries[0].interfaceIndex, 0);
  // Flag 0x2 says that the hardware address is known, not that the neighbour answered lately,
  // hence stale. 0x6 adds the permanent bit, and 0x0 means unresolved.
  EXPECT_EQ(entries[0].state, NUD_STALE);
  EXPECT_EQ(entries[0].linkAddress, (std::vector<std::uint8_t>{0x02, 0xfc, 0, 0, 0, 5}));
  EXPECT_EQ(AddressText(entries[1]), "192.0.2.9");
  EXPECT_EQ(entries[1].state, NUD_PERMANENT);
  EXPECT_EQ(entries[1].interfaceName, "eth1");
  EXPECT_EQ(AddressText(entries[2]), "192.0.2.7");
  EXPECT_EQ(entries[2].state, NUD_INCOMPLETE);
}

TEST(ProcArpTable, EmptyOrHeadingOnlyTableHasNoEntries) {
  std::vector<NeighbourEntry> entries;
  std::istringstream empty("");
  ParseProcArpTable(empty, entries);
  std::istringstream headingOnly("IP address       HW type     Flags       HW address            Mask     Device\n");
  ParseProcArpTable(headingOnly, entries);
  EXPECT_THAT(entries, IsEmpty());
}

}  // namespace
}  // namespace sdi
