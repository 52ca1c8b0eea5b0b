// What the double adds to the library's behaviour: the record of the calls
// and scripted failures.
#include "tests/support/platform/discovery/ScriptedDiscoveryLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using Call = ScriptedDiscoveryLibrary::Call;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::Optional;

// Calls the scripted double directly and then reads back what it kept of each call. Every test
// builds its own library object, so records and failures do not carry over. Devices and failures
// are scripted before the calls they affect, and the record is mostly read by position: index 0 is
// the startup, so a call added in the middle of a test shifts the later indexes.
constexpr const char* kPrinterMac = "00:1a:2b:3c:4d:ef";

TEST(ScriptedDiscoveryLibrary, RecordsEveryCallWithItsArguments) {
  ScriptedDiscoveryLibrary library;
  library.devices = {{"192.0.2.20", {}}};
  ASSERT_EQ(library.SDI_startup(1), SDI_OK);
  ASSERT_EQ(library.SDI_discoverMAC(kPrinterMac, 0, 0, 0), SDI_OK);
  uint32_t count = 0;
  ASSERT_EQ(library.SDI_getNumDiscoveredDevices(&count), SDI_OK);
  uint32_t needed = 0;
  // A null buffer of length 0 asks only for the size needed and still succeeds.
  ASSERT_EQ(library.SDI_getIPAddress(0, nullptr, 0, &needed), SDI_OK);
  char buffer[256] = {};
  uint32_t preset = 0;
  ASSERT_EQ(library.SDI_getIPAddress(0, buffer, sizeof buffer, &preset), SDI_OK);
  // The last pointer is null, which the call refuses; the refused call must still appear in the
  // record.
  ASSERT_EQ(library.SDI_getIPv6Addresses(0, nullptr, 0, &count, nullptr), SDI_ERROR_NULL_POINTER);
  ASSERT_EQ(library.SDI_shutdown(1), SDI_OK);

  // ElementsAre wants exactly these seven records in this order, so an extra or a missing one
  // fails as well.
  EXPECT_THAT(library.calls,
              ElementsAre(Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kStartup),
                          Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kDiscoverMac),
                          Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kGetNumDiscoveredDevices),
                          Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kGetIPAddress),
                          Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kGetIPAddress),
                          Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kGetIPv6Addresses),
                          Field(&ScriptedDiscoveryLibrary::CallRecord::call, Call::kShutdown)));
  EXPECT_EQ(library.calls[0].flags, 1);
  EXPECT_THAT(library.calls[1].mac, Optional(std::string(kPrinterMac)));
  EXPECT_EQ(library.calls[1].reserved, (std::array<int, 3>{0, 0, 0}));
  EXPECT_FALSE(library.calls[3].bufferGiven);
  EXPECT_EQ(library.calls[3].length, 0u);
  EXPECT_TRUE(library.calls[4].bufferGiven);
  EXPECT_EQ(library.calls[4].length, sizeof buffer);
  EXPECT_THAT(library.calls[4].neededOnEntry, Optional(0u));
  // A null pointer is recorded as no value, which keeps it apart from a pointer to 0 as in record
  // 4.
  EXPECT_EQ(library.calls[5].neededOnEntry, std::nullopt);
  EXPECT_EQ(library.calls[5].result, SDI_ERROR_NULL_POINTER);
  EXPECT_EQ(library.calls[6].flags, 1);
  EXPECT_EQ(library.CallsOf(Call::kGetIPAddress).size(), 2u);
  EXPECT_FALSE(library.started());
}

TEST(ScriptedDiscoveryLibrary, ScriptedFailureReturnsItsNumberAndChangesNothing) {
  ScriptedDiscoveryLibrary library;
  library.devices = {{"192.0.2.20", {}}};
  // The failure is tied to one kind of call, so the startup below still succeeds.
  library.failures[Call::kDiscoverMac] = 42;
  ASSERT_EQ(library.SDI_startup(1), SDI_OK);
  EXPECT_EQ(library.SDI_discoverMAC(kPrinterMac, 0, 0, 0), 42);
  // Starts at 99 so that the 0 checked below must have been written by the call. One device is
  // scripted, but the failed search must not make it count as found.
  uint32_t count = 99;
  ASSERT_EQ(library.SDI_getNumDiscoveredDevices(&count), SDI_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(library.calls[1].result, 42);
  EXPECT_EQ(library.SDI_shutdown(1), SDI_OK);
}

TEST(ScriptedDiscoveryLibrary, FailedStartupLeavesTheLibraryStopped) {
  ScriptedDiscoveryLibrary library;
  library.failures[Call::kStartup] = 5;
  EXPECT_EQ(library.SDI_startup(1), 5);
  EXPECT_FALSE(library.started());
  // Without a successful startup the search is refused, although no failure is scripted for it.
  EXPECT_EQ(library.SDI_discoverMAC(kPrinterMac, 0, 0, 0), SDI_ERROR_NOT_STARTED);
  EXPECT_TRUE(library.CallsOf(Call::kShutdown).empty());
}

}  // namespace
}  // namespace platform
