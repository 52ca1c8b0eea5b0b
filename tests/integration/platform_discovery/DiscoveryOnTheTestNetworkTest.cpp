// The linked library on the test network it runs on (made by
// tests/support/netns/with-test-network, which names the network, the
// peer and its hardware address in the environment), with short waits. The
// same tests run on Linux and, under Wine, on Windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "tests/integration/platform_discovery/KernelArpTable.h"
#include "tests/unit/platform_discovery/ScopedEnvironmentVariable.h"

namespace platform {
namespace {

using sdi::testing::ResolvedArpEntries;
using sdi::testing::ScopedEnvironmentVariable;

// A locally administered address that no device of the test network carries.
constexpr const char* kAbsentMac = "02:5d:1a:7e:00:99";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class DiscoveryOnTheTestNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = Environment("DOWNLOADER_TEST_NETWORK_PEER");
    peerMac_ = Environment("DOWNLOADER_TEST_NETWORK_PEER_MAC");
    // Never this machine's own networks: without the test network the
    // search would probe them.
    if (peer_.empty() || peerMac_.empty()) {
      GTEST_SKIP() << "no test network: run through tests/support/netns/with-test-network";
    }
  }
  void TearDown() override { library_.SDI_shutdown(1); }

  // Runs a search for mac and returns the IPv4 address of the first device,
  // or an empty text when none was found.
  std::string FirstIPv4(const char* mac, const std::string& timeoutMs) {
    const ScopedEnvironmentVariable timeout("SDI_DISCOVERY_TIMEOUT_MS", timeoutMs);
    EXPECT_EQ(library_.SDI_startup(1), SDI_OK);
    EXPECT_EQ(library_.SDI_discoverMAC(mac, 0, 0, 0), SDI_OK);
    uint32_t count = 99;
    EXPECT_EQ(library_.SDI_getNumDiscoveredDevices(&count), SDI_OK);
    if (count == 0) return {};
    uint32_t needed = 0;
    EXPECT_EQ(library_.SDI_getIPAddress(0, nullptr, 0, &needed), SDI_OK);
    std::string buffer(needed, '\0');
    EXPECT_EQ(library_.SDI_getIPAddress(0, buffer.data(), needed, &needed), SDI_OK);
    return buffer.c_str();
  }

  std::string peer_;
  std::string peerMac_;
  LinkedDiscoveryLibrary library_;
};

TEST_F(DiscoveryOnTheTestNetwork, AbsentDeviceIsNotFoundAndTheSearchEndsAfterItsWait) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FirstIPv4(kAbsentMac, "500"), "");
  // A bound on the search, far above the wait, not a measure of speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(DiscoveryOnTheTestNetwork, PeerIsFoundByItsHardwareAddress) {
  // The probes of the search make the peer answer and enter the table.
  EXPECT_EQ(FirstIPv4(peerMac_.c_str(), "2000"), peer_);
}

TEST_F(DiscoveryOnTheTestNetwork, ResolvedNeighbourIsFoundAndCarriesTheAddressInTheKernelsTable) {
  ASSERT_EQ(FirstIPv4(peerMac_.c_str(), "2000"), peer_) << "the peer did not answer the first search";
  library_.SDI_shutdown(1);
  const auto before = ResolvedArpEntries();
  ASSERT_FALSE(before.empty()) << "the peer is not in the kernel's table after the search";

  const std::string found = FirstIPv4(peerMac_.c_str(), "2000");

  EXPECT_EQ(found, peer_);
  bool carried = false;
  for (const auto& entry : ResolvedArpEntries()) carried = carried || (entry.address == found && entry.hardwareAddress == peerMac_);
  EXPECT_TRUE(carried) << found << " does not carry " << peerMac_;
}

}  // namespace
}  // namespace platform
