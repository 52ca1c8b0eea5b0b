// Which adapters' addresses count as local IPv4 networks, on lists made up
// here, and the list of the test network the stage runs on.
#include "libraries/raredavurir01/Win32LocalIPv4Networks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <bit>
#include <cstdlib>
#include <deque>
#include <string>

#include "libraries/raredavurir01/LocalIPv4Networks.h"

namespace sdi {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

// An adapter list built piece by piece; the pieces live as long as the list.
class AdapterList {
 public:
  // The new element starts zeroed, so its Next and address list are null until linked. The adapter
  // before it is then pointed at it, which keeps the list in the order of the calls.
  IP_ADAPTER_ADDRESSES& Add(IFTYPE type, IF_OPER_STATUS status) {
    IP_ADAPTER_ADDRESSES& adapter = adapters_.emplace_back();
    adapter.IfType = type;
    adapter.OperStatus = status;
    if (adapters_.size() > 1) adapters_[adapters_.size() - 2].Next = &adapter;
    return adapter;
  }
  // Adds address (IPv4 or IPv6 text) with its prefix length to adapter.
  void AddAddress(IP_ADAPTER_ADDRESSES& adapter, const std::string& text, UINT8 prefixLength) {
    auto& unicast = unicasts_.emplace_back();
    auto& address = addresses_.emplace_back();
    // A colon occurs only in IPv6 text, so it decides the family. The storage is large enough for
    // either socket address.
    if (text.find(':') == std::string::npos) {
      auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
      ipv4->sin_family = AF_INET;
      EXPECT_EQ(inet_pton(AF_INET, text.c_str(), &ipv4->sin_addr), 1);
      unicast.Address.iSockaddrLength = sizeof(sockaddr_in);
    } else {
      auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
      ipv6->sin6_family = AF_INET6;
      EXPECT_EQ(inet_pton(AF_INET6, text.c_str(), &ipv6->sin6_addr), 1);
      unicast.Address.iSockaddrLength = sizeof(sockaddr_in6);
    }
    unicast.Address.lpSockaddr = reinterpret_cast<SOCKADDR*>(&address);
    unicast.OnLinkPrefixLength = prefixLength;
    // Walks to the null link at the end and hangs the entry there. Starting from the address of
    // the adapter's own first pointer makes the first entry no special case.
    IP_ADAPTER_UNICAST_ADDRESS** last = &adapter.FirstUnicastAddress;
    while (*last != nullptr) last = &(*last)->Next;
    *last = &unicast;
  }
  const IP_ADAPTER_ADDRESSES* head() const { return adapters_.empty() ? nullptr : &adapters_.front(); }

 private:
  // Deques, because adding at the end leaves existing elements where they are; a vector could move
  // them and break the pointers between adapters, entries and addresses.
  std::deque<IP_ADAPTER_ADDRESSES> adapters_;
  std::deque<IP_ADAPTER_UNICAST_ADDRESS> unicasts_;
  std::deque<SOCKADDR_STORAGE> addresses_;
};

auto Network(std::uint32_t address, int prefixLength) {
  return ::testing::AllOf(Field(&LocalNetwork::address, address), Field(&LocalNetwork::prefixLength, prefixLength));
}

// One adapter for each reason to be left out (loopback, down, PPP, tunnel) stands between an
// Ethernet and a wireless one that count. The IPv6 address sits between two IPv4 ones, so skipping
// it must not end the walk.
TEST(Win32AdapterNetworks, OnlyIPv4AddressesOfRunningNeighbourResolvingAdaptersCount) {
  AdapterList list;
  auto& ethernet = list.Add(IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp);
  list.AddAddress(ethernet, "192.0.2.2", 24);
  list.AddAddress(ethernet, "fd00::2", 64);
  list.AddAddress(ethernet, "10.1.2.3", 16);
  list.AddAddress(list.Add(IF_TYPE_SOFTWARE_LOOPBACK, IfOperStatusUp), "127.0.0.1", 8);
  list.AddAddress(list.Add(IF_TYPE_ETHERNET_CSMACD, IfOperStatusDown), "198.51.100.2", 24);
  list.AddAddress(list.Add(IF_TYPE_PPP, IfOperStatusUp), "203.0.113.2", 32);
  list.AddAddress(list.Add(IF_TYPE_TUNNEL, IfOperStatusUp), "203.0.113.3", 32);
  list.AddAddress(list.Add(IF_TYPE_IEEE80211, IfOperStatusUp), "172.16.0.9", 20);

  EXPECT_THAT(NetworksOfAdapters(list.head()),
              ElementsAre(Network(0xc0000202, 24), Network(0x0a010203, 16), Network(0xac100009, 20)));
}

TEST(Win32AdapterNetworks, AddressWithoutSocketAddressIsPassedOver) {
  AdapterList list;
  auto& ethernet = list.Add(IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp);
  list.AddAddress(ethernet, "192.0.2.2", 24);
  ethernet.FirstUnicastAddress->Address.lpSockaddr = nullptr;
  EXPECT_TRUE(NetworksOfAdapters(list.head()).empty());
  EXPECT_TRUE(NetworksOfAdapters(nullptr).empty());
}

// The system's own list of addresses (the older table of the IP helper),
// as address and prefix length pairs.
std::vector<std::pair<std::uint32_t, int>> AddressTable() {
  // The first call, without a buffer, only asks for the size. The buffer is made of 64-bit
  // elements to be aligned for the table, and the extra one covers the remainder of the division:
  // 28 bytes give 3 + 1 elements, or 32 bytes. Failure of either call gives an empty list.
  ULONG size = 0;
  if (GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
  auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
  if (GetIpAddrTable(table, &size, FALSE) != NO_ERROR) return {};
  std::vector<std::pair<std::uint32_t, int>> pairs;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    pairs.emplace_back(ntohl(table->table[i].dwAddr), std::popcount(table->table[i].dwMask));
  }
  return pairs;
}

// On the stage's test network (scripts/test-windows runs the stage through
// with-test-network) the machine has loopback and the link's one address.
TEST(Win32LocalIPv4Networks, ListsTheTestNetworksAddressAndNoLoopback) {
  const char* local = std::getenv("DOWNLOADER_TEST_NETWORK_LOCAL");
  if (local == nullptr) GTEST_SKIP() << "no test network: run through tests/support/netns/with-test-network";
  in_addr address{};
  ASSERT_EQ(inet_pton(AF_INET, local, &address), 1) << local;
  const auto networks = LocalIPv4Networks();
  EXPECT_THAT(networks, ElementsAre(Network(ntohl(address.s_addr), 24)));
  // What the system's own address table says agrees.
  const auto table = AddressTable();
  EXPECT_NE(std::find(table.begin(), table.end(), std::make_pair(std::uint32_t{ntohl(address.s_addr)}, 24)),
            table.end());
}

}  // namespace
}  // namespace sdi
