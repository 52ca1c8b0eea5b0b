// The rules every DiscoveryLibrary follows, checked on the library's own C
// calls (fed with scripted neighbour entries) and on the scripted double
// alike, so that the program's tests see the real library's behaviour.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "libraries/raredavurir01/sdi.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "tests/support/platform/discovery/ScriptedDiscoveryLibrary.h"
#include "tests/unit/platform_discovery/NeighbourEntries.h"
#include "tests/unit/platform_discovery/ScriptedNeighbourSource.h"

namespace platform {
namespace {

using sdi::testing::MakeEntry;

constexpr const char* kPrinterMac = "00:1a:2b:3c:4d:ef";
constexpr int kFlags = 1;

// The library finds these two devices for kPrinterMac: one with both kinds
// of address, one with IPv6 only.
const std::vector<DiscoveredDevice> kDevices{{"192.0.2.20", {"fd00::20", "fe80::20%eth0"}},
                                             {"0.0.0.0", {"fd01::30", "fd01::31"}}};

std::vector<sdi::NeighbourEntry> EntriesOfTheDevices() {
  return {MakeEntry(3, "eth1", "fd01::30", kPrinterMac, NUD_REACHABLE),
          MakeEntry(2, "eth0", "fe80::20", kPrinterMac, NUD_REACHABLE),
          MakeEntry(2, "eth0", "192.0.2.20", kPrinterMac, NUD_REACHABLE),
          MakeEntry(2, "eth0", "192.0.2.21", "00:1a:2b:3c:4d:00", NUD_REACHABLE),
          MakeEntry(3, "eth1", "fd01::31", kPrinterMac, NUD_STALE),
          MakeEntry(2, "eth0", "fd00::20", kPrinterMac, NUD_STALE)};
}

// A library under test, scripted to find kDevices.
class Harness {
 public:
  // Harnesses are deleted through this base, and the linked one has to run its own destructor to
  // end the session.
  virtual ~Harness() = default;
  virtual DiscoveryLibrary& library() = 0;
};

class LinkedHarness : public Harness {
 public:
  LinkedHarness() {
    auto script = std::make_shared<sdi::testing::NeighbourScript>();
    script->tables = {EntriesOfTheDevices()};
    // The script must be in place before the library is started, because the search takes its
    // neighbour entries from it.
    sdi::testing::UseScriptInProcessSession(script);
  }
  // A session left open would make the next test's startup fail as already started. The result is
  // ignored, because a test may have shut the session down itself.
  ~LinkedHarness() override { ::SDI_shutdown(kFlags); }  // the session is the process's
  DiscoveryLibrary& library() override { return library_; }

 private:
  LinkedDiscoveryLibrary library_;
};

class ScriptedHarness : public Harness {
 public:
  // The double gets the finished result without any neighbour entries, so the tests compare the
  // real grouping and ordering with this list.
  ScriptedHarness() { library_.devices = kDevices; }
  DiscoveryLibrary& library() override { return library_; }

 private:
  ScriptedDiscoveryLibrary library_;
};

struct LibraryKind {
  std::string name;
  // A factory instead of a ready harness: the linked session is shared by the whole process, so it
  // is set up in `SetUp` for one test and ended in `TearDown`.
  std::function<std::unique_ptr<Harness>()> make;
};

class DiscoveryLibraryProtocol : public ::testing::TestWithParam<LibraryKind> {
 protected:
  void SetUp() override { harness_ = GetParam().make(); }
  void TearDown() override { harness_.reset(); }

  DiscoveryLibrary& library() { return harness_->library(); }

  void StartAndDiscover() {
    ASSERT_EQ(library().SDI_startup(kFlags), SDI_OK);
    ASSERT_EQ(library().SDI_discoverMAC(kPrinterMac, 0, 0, 0), SDI_OK);
  }

  // The text of an IPv4 or IPv6 query the way the program asks for it:
  // the length first, then the text into a larger buffer of marked bytes.
  struct Fetched {
    std::string text;
    uint32_t count = 0;
    std::string bytesAfter;  // the buffer after the terminating zero
  };
  Fetched FetchIPv4(int index) {
    uint32_t needed = 0;
    EXPECT_EQ(library().SDI_getIPAddress(index, nullptr, 0, &needed), SDI_OK);
    std::string buffer(needed + 8, 'x');
    uint32_t again = 0;
    EXPECT_EQ(library().SDI_getIPAddress(index, buffer.data(), needed, &again), SDI_OK);
    EXPECT_EQ(again, needed);
    return Split(buffer, needed, 0);
  }
  Fetched FetchIPv6(int index) {
    uint32_t needed = 0;
    uint32_t count = 0;
    EXPECT_EQ(library().SDI_getIPv6Addresses(index, nullptr, 0, &count, &needed), SDI_OK);
    const uint32_t countFromLength = count;
    std::string buffer(needed + 8, 'x');
    // Cleared so that the second call has to report the count again by itself.
    count = 0;
    EXPECT_EQ(library().SDI_getIPv6Addresses(index, buffer.data(), needed, &count, &needed), SDI_OK);
    EXPECT_EQ(count, countFromLength);
    return Split(buffer, needed, count);
  }

 private:
  static Fetched Split(const std::string& buffer, uint32_t needed, uint32_t count) {
    const std::size_t end = buffer.find('\0');
    // If there is no terminating zero, `end` is npos and end + 1 wraps to 0, so the comparison
    // fails here, before the whole buffer is returned as text.
    EXPECT_EQ(end + 1, needed) << "the needed length is the text length + 1";
    if (end == std::string::npos) return {buffer, count, {}};
    return {buffer.substr(0, end), count, buffer.substr(end + 1)};
  }

  std::unique_ptr<Harness> harness_;
};

TEST_P(DiscoveryLibraryProtocol, TwoStepQueriesGiveEachDevicesAddresses) {
  StartAndDiscover();
  // 99 is no possible answer here, so a call that left the count untouched would be noticed.
  uint32_t count = 99;
  ASSERT_EQ(library().SDI_getNumDiscoveredDevices(&count), SDI_OK);
  ASSERT_EQ(count, 2u);

  const Fetched firstIPv4 = FetchIPv4(0);
  EXPECT_EQ(firstIPv4.text, "192.0.2.20");
  EXPECT_EQ(firstIPv4.bytesAfter, "xxxxxxxx") << "nothing is written past the needed length";
  const Fetched firstIPv6 = FetchIPv6(0);
  EXPECT_EQ(firstIPv6.text, "fd00::20 fe80::20%eth0");
  EXPECT_EQ(firstIPv6.count, 2u);
  EXPECT_EQ(firstIPv6.bytesAfter, "xxxxxxxx");

  EXPECT_EQ(FetchIPv4(1).text, "0.0.0.0");
  const Fetched secondIPv6 = FetchIPv6(1);
  EXPECT_EQ(secondIPv6.text, "fd01::30 fd01::31");
  EXPECT_EQ(secondIPv6.count, 2u);
}

TEST_P(DiscoveryLibraryProtocol, BufferShorterThanNeededIsRefusedAndLeftAlone) {
  StartAndDiscover();
  const std::string ipv4 = "192.0.2.20";
  // Room for the 10 characters but not for the terminating zero, the narrowest miss. The needed
  // length, 11, is reported even on refusal, so a caller can try again with it, and no part of the
  // text is written.
  std::string buffer(ipv4.size(), 'x');
  uint32_t needed = 0;
  EXPECT_EQ(library().SDI_getIPAddress(0, buffer.data(), static_cast<uint32_t>(ipv4.size()), &needed),
            SDI_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, ipv4.size() + 1);
  EXPECT_EQ(buffer, std::string(ipv4.size(), 'x'));

  uint32_t count = 0;
  // Two addresses of 8 characters and a space make 17, so 18 are needed.
  EXPECT_EQ(library().SDI_getIPv6Addresses(1, buffer.data(), 1, &count, &needed), SDI_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, std::string("fd01::30 fd01::31").size() + 1);
  EXPECT_EQ(buffer, std::string(ipv4.size(), 'x'));
}

TEST_P(DiscoveryLibraryProtocol, NullPointersAreRefused) {
  StartAndDiscover();
  char buffer[64] = {};
  uint32_t value = 0;
  EXPECT_EQ(library().SDI_discoverMAC(nullptr, 0, 0, 0), SDI_ERROR_NULL_POINTER);
  EXPECT_EQ(library().SDI_getNumDiscoveredDevices(nullptr), SDI_ERROR_NULL_POINTER);
  EXPECT_EQ(library().SDI_getIPAddress(0, buffer, sizeof buffer, nullptr), SDI_ERROR_NULL_POINTER);
  // A null buffer is accepted with length 0, where it asks for the needed length. With any other
  // length it is an error.
  EXPECT_EQ(library().SDI_getIPAddress(0, nullptr, sizeof buffer, &value), SDI_ERROR_NULL_POINTER);
  EXPECT_EQ(library().SDI_getIPv6Addresses(0, buffer, sizeof buffer, nullptr, &value), SDI_ERROR_NULL_POINTER);
  EXPECT_EQ(library().SDI_getIPv6Addresses(0, buffer, sizeof buffer, &value, nullptr), SDI_ERROR_NULL_POINTER);
  EXPECT_EQ(library().SDI_getIPv6Addresses(0, nullptr, sizeof buffer, &value, &value), SDI_ERROR_NULL_POINTER);
}

TEST_P(DiscoveryLibraryProtocol, IndexOutOfRangeIsRefused) {
  StartAndDiscover();
  uint32_t needed = 0;
  uint32_t count = 0;
  // With two devices, 0 and 1 are valid and 2 is the first index past the end. The index is
  // checked for a length query too.
  for (const int index : {-1, 2, INT_MAX, INT_MIN}) {
    EXPECT_EQ(library().SDI_getIPAddress(index, nullptr, 0, &needed), SDI_ERROR_BAD_INDEX) << index;
    EXPECT_EQ(library().SDI_getIPv6Addresses(index, nullptr, 0, &count, &needed), SDI_ERROR_BAD_INDEX) << index;
  }
}

TEST_P(DiscoveryLibraryProtocol, CallsOutsideAStartedSearchAreRefused) {
  char buffer[64] = {};
  uint32_t count = 0;
  uint32_t needed = 0;
  // All arguments are valid, so the state of the session is the one reason left for refusing the
  // calls.
  const auto expectAllRefused = [&] {
    EXPECT_EQ(library().SDI_discoverMAC(kPrinterMac, 0, 0, 0), SDI_ERROR_NOT_STARTED);
    EXPECT_EQ(library().SDI_getNumDiscoveredDevices(&count), SDI_ERROR_NOT_STARTED);
    EXPECT_EQ(library().SDI_getIPAddress(0, buffer, sizeof buffer, &needed), SDI_ERROR_NOT_STARTED);
    EXPECT_EQ(library().SDI_getIPv6Addresses(0, buffer, sizeof buffer, &count, &needed), SDI_ERROR_NOT_STARTED);
    EXPECT_EQ(library().SDI_shutdown(kFlags), SDI_ERROR_NOT_STARTED);
  };
  expectAllRefused();  // before startup
  StartAndDiscover();
  ASSERT_EQ(library().SDI_shutdown(kFlags), SDI_OK);
  expectAllRefused();  // after shutdown
}

TEST_P(DiscoveryLibraryProtocol, NewSearchStartsEmptyAndStartingTwiceIsRefused) {
  StartAndDiscover();
  ASSERT_EQ(library().SDI_shutdown(kFlags), SDI_OK);
  ASSERT_EQ(library().SDI_startup(kFlags), SDI_OK);
  // The refused second startup leaves the running session usable, as the calls after it show.
  EXPECT_EQ(library().SDI_startup(kFlags), SDI_ERROR_ALREADY_STARTED);
  uint32_t count = 99;
  ASSERT_EQ(library().SDI_getNumDiscoveredDevices(&count), SDI_OK);
  // Shutdown discards the devices of the earlier search, so until a new search is made even index
  // 0 is out of range.
  EXPECT_EQ(count, 0u);
  uint32_t needed = 0;
  EXPECT_EQ(library().SDI_getIPAddress(0, nullptr, 0, &needed), SDI_ERROR_BAD_INDEX);
}

TEST_P(DiscoveryLibraryProtocol, ReservedArgumentsMustBeZero) {
  ASSERT_EQ(library().SDI_startup(kFlags), SDI_OK);
  // The three reserved arguments are tried one at a time, so that a check missing for any of them
  // shows up; negative values are refused as well.
  EXPECT_EQ(library().SDI_discoverMAC(kPrinterMac, 1, 0, 0), SDI_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(library().SDI_discoverMAC(kPrinterMac, 0, -1, 0), SDI_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(library().SDI_discoverMAC(kPrinterMac, 0, 0, 2), SDI_ERROR_INVALID_ARGUMENT);
}

// The name of the library becomes part of the test name, so it must be unique and made of
// characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(
    BothLibraries, DiscoveryLibraryProtocol,
    ::testing::Values(LibraryKind{"Linked", [] { return std::unique_ptr<Harness>(new LinkedHarness); }},
                      LibraryKind{"Scripted", [] { return std::unique_ptr<Harness>(new ScriptedHarness); }}),
    [](const ::testing::TestParamInfo<LibraryKind>& info) { return info.param.name; });

}  // namespace
}  // namespace platform
