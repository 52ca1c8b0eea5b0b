// The linked library against this machine's own networks, with a short wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "platform/discovery/sdi.h"
#include "tests/integration/platform_discovery/KernelArpTable.h"
#include "tests/unit/platform_discovery/ScopedEnvironmentVariable.h"

namespace platform {
namespace {

using sdi::testing::ResolvedArpEntries;
using sdi::testing::ScopedEnvironmentVariable;

// A locally administered address that no device here carries.
constexpr const char* kAbsentMac = "02:5d:1a:7e:00:99";

class DiscoveryOnThisMachine : public ::testing::Test {
 protected:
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

  LinkedDiscoveryLibrary library_;
};

TEST_F(DiscoveryOnThisMachine, AbsentDeviceIsNotFoundAndTheSearchEndsAfterItsWait) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FirstIPv4(kAbsentMac, "500"), "");
  // A bound on the search, far above the wait, not a measure of speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(DiscoveryOnThisMachine, NeighbourIsFoundByItsHardwareAddress) {
  const auto before = ResolvedArpEntries();
  if (before.empty()) GTEST_SKIP() << "no resolved IPv4 neighbour on this machine";
  const std::string mac = before.front().hardwareAddress;

  const std::string found = FirstIPv4(mac.c_str(), "2000");

  ASSERT_FALSE(found.empty()) << "neighbour " << before.front().address << " (" << mac << ") not found";
  // The address found carries the wanted hardware address in the kernel's
  // table (a neighbour answering for several addresses may give another
  // one than the address first seen).
  bool carried = false;
  for (const auto& entry : ResolvedArpEntries()) carried = carried || (entry.address == found && entry.hardwareAddress == mac);
  EXPECT_TRUE(carried) << found << " does not carry " << mac;
}

}  // namespace
}  // namespace platform
