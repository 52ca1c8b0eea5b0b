// The library's own C calls beyond the shared protocol: how a search uses
// its neighbour source, and what it does when the source fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "libraries/raredavurir01/DiscoveryTimeout.h"
#include "libraries/raredavurir01/sdi.h"
#include "tests/unit/platform_discovery/NeighbourEntries.h"
#include "tests/unit/platform_discovery/ScopedEnvironmentVariable.h"
#include "tests/unit/platform_discovery/ScriptedNeighbourSource.h"

namespace sdi {
namespace {

using ::testing::ElementsAre;
using testing::MakeEntry;
using testing::ScopedEnvironmentVariable;

// Runs the library's C calls against scripted neighbour tables. The fixture hands the script to
// the process's session before each test, since a session takes up a new source only at its next
// startup. Discover then starts the library and searches, and DeviceCount and IPv4Address read the
// result back through the same C calls. The session is shared by the whole process, so each test
// is followed by a shutdown.
constexpr const char* kPrinterMac = "00:1a:2b:3c:4d:ef";

class SdiCalls : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseScriptInProcessSession(script_); }
  // The result is not checked, because a test may already have shut the library down itself.
  void TearDown() override { SDI_shutdown(1); }

  // Starts a search with the given wait and asks for the printer.
  int Discover(const std::string& timeoutMs, const char* mac = kPrinterMac) {
    // The variable holds for the startup and this first search, and is put back on return. Later
    // searches in a test call SDI_discoverMAC directly, after that.
    const ScopedEnvironmentVariable timeout(kDiscoveryTimeoutVariable, timeoutMs);
    EXPECT_EQ(SDI_startup(1), SDI_OK);
    return SDI_discoverMAC(mac, 0, 0, 0);
  }

  uint32_t DeviceCount() {
    uint32_t count = 99;
    EXPECT_EQ(SDI_getNumDiscoveredDevices(&count), SDI_OK);
    return count;
  }

  // Asks for the size first, then fetches the text into a buffer of that size. Returning through
  // c_str() ends the string at the first NUL, so a terminator counted in the size does not spoil
  // comparisons.
  std::string IPv4Address(int index) {
    uint32_t needed = 0;
    EXPECT_EQ(SDI_getIPAddress(index, nullptr, 0, &needed), SDI_OK);
    std::string buffer(needed, '\0');
    EXPECT_EQ(SDI_getIPAddress(index, buffer.data(), needed, &needed), SDI_OK);
    return buffer.c_str();
  }

  // Shared with the source, so a test can change the script between searches without a new
  // startup.
  std::shared_ptr<testing::NeighbourScript> script_ = std::make_shared<testing::NeighbourScript>();
};

TEST_F(SdiCalls, ProbesThenReadsUntilTheAddressIsConfirmed) {
  script_->tables = {{MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_STALE)},
                     {MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_PROBE),
                      MakeEntry(2, "eth0", "192.0.2.40", kPrinterMac, NUD_REACHABLE)}};
  // The wait is far longer than a test may take: only the confirmed answer ends it.
  ASSERT_EQ(Discover("60000"), SDI_OK);
  EXPECT_THAT(script_->events, ElementsAre("probe", "read", "read"));
  EXPECT_EQ(DeviceCount(), 1u);
  EXPECT_EQ(IPv4Address(0), "192.0.2.40");
}

TEST_F(SdiCalls, UnconfirmedAddressIsReportedWhenTheWaitIsOver) {
  script_->tables = {{MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_STALE)}};
  // Even a wait of 0 allows one probe and one read.
  ASSERT_EQ(Discover("0"), SDI_OK);
  EXPECT_THAT(script_->events, ElementsAre("probe", "read"));
  EXPECT_EQ(IPv4Address(0), "192.0.2.20");
}

TEST_F(SdiCalls, NoMatchingDeviceFindsNothing) {
  script_->tables = {{MakeEntry(2, "eth0", "192.0.2.20", "02:00:00:00:00:01", NUD_REACHABLE)}};
  ASSERT_EQ(Discover("0"), SDI_OK);
  EXPECT_EQ(DeviceCount(), 0u);
}

TEST_F(SdiCalls, HardwareAddressInAnyStoredFormFindsTheDevice) {
  script_->tables = {{MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_REACHABLE)}};
  ASSERT_EQ(Discover("0", "001A2B3C4DEF"), SDI_OK);
  EXPECT_EQ(DeviceCount(), 1u);
  ASSERT_EQ(SDI_discoverMAC("00-1a-2b-3c-4d-ef", 0, 0, 0), SDI_OK);
  EXPECT_EQ(DeviceCount(), 1u);
}

TEST_F(SdiCalls, UnreadableHardwareAddressIsRefusedWithoutProbing) {
  const std::string unterminatedLooking(200, 'a');
  // In turn: nothing at all, five pairs instead of six, no hex digits in pairs, and a text far too
  // long.
  for (const char* mac : {"", "00:1a:2b:3c:4d", "printer", unterminatedLooking.c_str()}) {
    ASSERT_EQ(Discover("0", mac), SDI_ERROR_BAD_HARDWARE_ADDRESS) << mac;
    // Discover starts the library on each round, so each round has to stop it again.
    ASSERT_EQ(SDI_shutdown(1), SDI_OK);
  }
  // The script outlives the restarts, so this covers all four rounds.
  EXPECT_TRUE(script_->events.empty());
}

TEST_F(SdiCalls, LaterSearchReplacesTheDevicesFound) {
  script_->tables = {{MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_REACHABLE)}};
  ASSERT_EQ(Discover("0"), SDI_OK);
  ASSERT_EQ(DeviceCount(), 1u);
  ASSERT_EQ(SDI_discoverMAC("02:00:00:00:00:01", 0, 0, 0), SDI_OK);
  EXPECT_EQ(DeviceCount(), 0u);
}

TEST_F(SdiCalls, UnreadableNeighbourTableIsAnErrorAndFindsNothing) {
  script_->tables = {{MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_REACHABLE)}};
  ASSERT_EQ(Discover("0"), SDI_OK);
  script_->readResult = SDI_ERROR_NEIGHBOUR_TABLE;
  // The device found by the first search must not survive the failed one.
  EXPECT_EQ(SDI_discoverMAC(kPrinterMac, 0, 0, 0), SDI_ERROR_NEIGHBOUR_TABLE);
  EXPECT_EQ(DeviceCount(), 0u);
}

TEST_F(SdiCalls, FailureInsideTheLibraryBecomesAnErrorNumber) {
  // The exception is thrown inside the source's Read. It must not leave the C call, and running
  // out of memory gets its own number, apart from other exceptions.
  script_->onRead = [] { throw std::bad_alloc(); };
  EXPECT_EQ(Discover("0"), SDI_ERROR_OUT_OF_MEMORY);
  script_->onRead = [] { throw std::runtime_error("broken"); };
  EXPECT_EQ(SDI_discoverMAC(kPrinterMac, 0, 0, 0), SDI_ERROR_INTERNAL);
  EXPECT_EQ(SDI_shutdown(1), SDI_OK);
}

}  // namespace
}  // namespace sdi
