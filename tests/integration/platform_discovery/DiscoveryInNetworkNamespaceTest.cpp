// The linked library in a network namespace of its own, finding a peer on
// a veth link by its hardware address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "tests/support/netns/NetworkNamespacePair.h"
#include "tests/unit/platform_discovery/ScopedEnvironmentVariable.h"

namespace platform {
namespace {

using test_support::netns::RunProgram;
using ::testing::UnorderedElementsAre;

constexpr const char* kLocalLink = "sdiveth0";
constexpr const char* kPeerLink = "sdiveth1";
constexpr const char* kPeerMac = "02:5d:00:00:00:02";
// No interface has this address. It exists only in the fixed neighbour entries made by SetUp, so
// nothing on the link answers for it.
constexpr const char* kIPv6OnlyMac = "02:5d:00:00:00:03";

// What one search found, read the way the program reads it.
struct Search {
  // Keeps -1 when the worker gives up before it searches, which sets that apart from a search that
  // ran and found nothing.
  int discoverResult = -1;
  uint32_t count = 0;
  std::string ipv4;
  std::string ipv6;
  uint32_t ipv6Count = 0;
};

// Splits at any run of white space, so the tests do not depend on the separator or on one left at
// the end.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// getifaddrs lists an interface once per address, so only the entry with an IPv4 address counts: a
// link that has none yet is reported as not running. An entry may come without an address, hence
// the null check. A failed call also gives false, and the caller simply asks again.
bool LinkRunning(const char* name) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool running = false;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET && std::string(entry->ifa_name) == name) {
      running = (entry->ifa_flags & IFF_RUNNING) != 0;
    }
  }
  freeifaddrs(list);
  return running;
}

class DiscoveryInNetworkNamespace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!namespaces_.ready()) GTEST_SKIP() << "network namespaces cannot be created here";
    const std::string& local = namespaces_.first();
    const std::string& peer = namespaces_.second();
    // Both ends are created directly in their namespaces, so the machine's own network never sees
    // them.
    ASSERT_TRUE(RunProgram({"ip", "link", "add", kLocalLink, "netns", local, "type", "veth", "peer", "name", kPeerLink,
                     "netns", peer}));
    ASSERT_TRUE(RunProgram({"ip", "-n", peer, "link", "set", kPeerLink, "address", kPeerMac}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "addr", "add", "10.213.0.1/24", "dev", kLocalLink}));
    ASSERT_TRUE(RunProgram({"ip", "-n", peer, "addr", "add", "10.213.0.2/24", "dev", kPeerLink}));
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "link", "set", kLocalLink, "up"}));
    ASSERT_TRUE(RunProgram({"ip", "-n", peer, "link", "set", kPeerLink, "up"}));
    // IPv6 neighbours are only learnt from traffic; fixed entries stand in.
    ASSERT_TRUE(RunProgram({"ip", "-n", local, "neigh", "replace", "fd5d::2", "lladdr", kPeerMac, "dev", kLocalLink,
                     "nud", "permanent"}));
    for (const char* address : {"fd5d::3", "fd5d::4"}) {
      ASSERT_TRUE(RunProgram({"ip", "-n", local, "neigh", "replace", address, "lladdr", kIPv6OnlyMac, "dev", kLocalLink,
                       "nud", "permanent"}));
    }
  }

  // Searches from inside the local namespace, on a thread of its own.
  Search SearchFor(const char* mac, const std::string& timeoutMs) {
    Search search;
    std::thread worker([&] {
      if (!namespaces_.EnterFirst()) return;
      // A link that was just set up may take a moment to run. This asks every 20 ms for at most 10
      // seconds; after that the search goes ahead anyway, and its result shows the failure.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!LinkRunning(kLocalLink) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // Declared before the library and so destroyed after it: the timeout holds from startup to
      // the end of the library's life.
      const sdi::testing::ScopedEnvironmentVariable timeout("SDI_DISCOVERY_TIMEOUT_MS", timeoutMs);
      LinkedDiscoveryLibrary library;
      if (library.SDI_startup(1) != SDI_OK) return;
      search.discoverResult = library.SDI_discoverMAC(mac, 0, 0, 0);
      if (library.SDI_getNumDiscoveredDevices(&search.count) == SDI_OK && search.count > 0) {
        uint32_t needed = 0;
        char buffer[256] = {};
        // Asks for the size first with no buffer, as the program does. The result is not used,
        // since the call that follows has a fixed buffer of 256 bytes.
        library.SDI_getIPAddress(0, nullptr, 0, &needed);
        if (library.SDI_getIPAddress(0, buffer, sizeof buffer, &needed) == SDI_OK) search.ipv4 = buffer;
        library.SDI_getIPv6Addresses(0, nullptr, 0, &search.ipv6Count, &needed);
        // Reuses the buffer, which is possible because the IPv4 text has already been copied into
        // the result.
        if (library.SDI_getIPv6Addresses(0, buffer, sizeof buffer, &search.ipv6Count, &needed) == SDI_OK) {
          search.ipv6 = buffer;
        }
      }
      // Reached with or without a device found, so each successful startup is matched by a
      // shutdown with the same argument.
      library.SDI_shutdown(1);
    });
    // The worker writes to the local result by reference, so it must have ended before the result
    // is returned.
    worker.join();
    return search;
  }

  test_support::netns::NetworkNamespacePair namespaces_{"sditest"};
};

TEST_F(DiscoveryInNetworkNamespace, PeerIsFoundByItsHardwareAddress) {
  const Search search = SearchFor(kPeerMac, "3000");
  ASSERT_EQ(search.discoverResult, SDI_OK);
  ASSERT_EQ(search.count, 1u);
  EXPECT_EQ(search.ipv4, "10.213.0.2");
  // The fixed entry; an address learnt on the link would follow it.
  EXPECT_EQ(Words(search.ipv6).front(), "fd5d::2");
}

// The address is written without separators and in capitals here, with colons in the test above
// and with dashes in the one below, so the three tests also cover the three spellings.
TEST_F(DiscoveryInNetworkNamespace, DeviceKnownOnlyByIPv6ReportsNoIPv4Address) {
  const Search search = SearchFor("025D00000003", "300");
  ASSERT_EQ(search.discoverResult, SDI_OK);
  ASSERT_EQ(search.count, 1u);
  EXPECT_EQ(search.ipv4, "0.0.0.0");
  EXPECT_EQ(search.ipv6Count, 2u);
  EXPECT_THAT(Words(search.ipv6), UnorderedElementsAre("fd5d::3", "fd5d::4"));
}

// Finding nothing is not an error: the search itself succeeds and the count of 0 carries the
// answer.
TEST_F(DiscoveryInNetworkNamespace, AbsentDeviceIsNotFound) {
  const Search search = SearchFor("02-5d-00-00-00-09", "300");
  EXPECT_EQ(search.discoverResult, SDI_OK);
  EXPECT_EQ(search.count, 0u);
}

}  // namespace
}  // namespace platform
