// Reaching a network printer again: by host name, then by hardware address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer/PrinterDocumentTexts.h"
#include "xml/ProductStatusDyn.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using Call = platform::ScriptedDiscoveryLibrary::Call;
using Failure = platform::HttpResponse::Failure;

namespace {

// The fixture describes one network printer with all three ways to reach it: a stored address, a
// host name and a hardware address. Tests queue HTTP answers in the order the attempts will use
// them, call Try(), then compare its result code, the hosts connected to and what is left in the
// printer record.
class RediscoveryTest : public ::testing::Test {
 protected:
  RediscoveryTest() : app(fake.services, {"downloader"}) {
    app.InitInstance();
    printer.ioType = IO_NETWORK;
    printer.printerName = "Brivora";
    printer.port = "IP_10.0.0.5";
    printer.ipAddress = "10.0.0.5";
    printer.hostName = "brivora.local";
    printer.macAddress = "0012A9B3C4D5";
  }

  // Queues one failed answer, so a test needs one call for each host that is to stay silent before
  // the next answer is reached.
  void Unreachable() { fake.http.AnswerFailure(Failure::Send, 7, "Couldn't connect to server"); }
  std::vector<std::string> Hosts() const {
    std::vector<std::string> hosts;
    for (const auto& c : fake.http.Connects()) hosts.push_back(c.host);
    return hosts;
  }
  // Both the record and the status are passed in by the fixture: a try may rewrite
  // printer.ipAddress, so a test that tries again has to set it anew.
  int Try() { return app.TryToCommunicateWithDevice(printer, "/DevMgmt/ProductStatusDyn.xml", &status); }

  // Declared before app because members are built in this order and app takes fake.services in its
  // constructor; it also outlives app on the way down.
  FakePlatform fake;
  CDownloaderApp app;
  PrinterConnection printer;
  ProductStatusDyn status;
};

TEST_F(RediscoveryTest, ReadAtTheStoredAddress) {
  fake.http.AnswerOk(StatusDocument("ready"));
  EXPECT_EQ(Try(), 0);
  EXPECT_EQ(status.statusCategory, "ready");
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.5"));
  EXPECT_EQ(printer.ipAddress, "10.0.0.5");
}

TEST_F(RediscoveryTest, StaleAddressReachedByHostName) {
  Unreachable();
  fake.http.AnswerOk(StatusDocument("ready"));
  EXPECT_EQ(Try(), 0);
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.5", "brivora.local"));
  // The stale address is emptied, not replaced by the host name, although the read succeeded.
  EXPECT_EQ(printer.ipAddress, "");
  EXPECT_TRUE(fake.discovery.calls.empty());
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- TryToCommunicateWithDevice - ReadXMLFile successful with hostname."));
}

// Two failures use up the stored address and the host name; the third answer is then read at the
// address discovery gives.
TEST_F(RediscoveryTest, FoundAgainByHardwareAddress) {
  fake.discovery.devices = {{"10.0.0.77", {}}, {"10.0.0.88", {}}};
  Unreachable();
  Unreachable();
  fake.http.AnswerOk(StatusDocument("ready"));
  // Success at a rediscovered address returns 93 and not 0, so a caller has to accept both as a
  // completed read.
  EXPECT_EQ(Try(), 93);
  EXPECT_EQ(printer.ipAddress, "10.0.0.77");  // the first device wins
  EXPECT_THAT(Hosts(), ElementsAre("10.0.0.5", "brivora.local", "10.0.0.77"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- TryToCommunicateWithDevice - New IP: 10.0.0.77"));
  const auto discover = fake.discovery.CallsOf(Call::kDiscoverMac);
  ASSERT_EQ(discover.size(), 1u);
  EXPECT_EQ(discover[0].mac, "0012A9B3C4D5");
  EXPECT_EQ(discover[0].reserved, (std::array<int, 3>{0, 0, 0}));
  // Discovery is shut down again before the call returns, on the successful path too.
  EXPECT_FALSE(fake.discovery.started());
}

TEST_F(RediscoveryTest, IPv6WhenTheDeviceHasNoIPv4) {
  fake.discovery.devices = {{"0.0.0.0", {"fd00::5", "fe80::5%eth0"}}};
  EXPECT_EQ(app.GetIPAddress("0012A9B3C4D5"), "[fd00::5]");
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- GetIPAddress attempt IPv6 address. strNewIP (0.0.0.0)."));
}

TEST_F(RediscoveryTest, TheSecondCallGetsTheLengthTheFirstReported) {
  std::vector<std::string> many;
  // Running from 10 to 39 keeps every suffix at two digits, so each address has 10 characters and,
  // with its separator or terminator, takes 11 bytes: 330 in all.
  for (int i = 10; i < 40; ++i) many.push_back("fd00::1:" + std::to_string(i));
  struct Case {
    const char* name;
    platform::DiscoveredDevice device;
    std::string address;
    uint32_t ipv4Length;
    std::optional<uint32_t> ipv6Length;  // nothing when IPv6 is not asked for
  };
  const Case cases[] = {
      {"IPv4", {"10.0.0.77", {}}, "10.0.0.77", 10, std::nullopt},
      {"two IPv6", {"0.0.0.0", {"fd00::5", "fe80::5%eth0"}}, "[fd00::5]", 8, 21},
      {"IPv6 list beyond 256 bytes", {"0.0.0.0", many}, "[fd00::1:10]", 8, 30 * 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new platform for each case keeps the recorded calls of one case out of the counts of the
    // next.
    FakePlatform fresh;
    CDownloaderApp freshApp(fresh.services, {"downloader"});
    freshApp.InitInstance();
    fresh.discovery.devices = {c.device};
    EXPECT_EQ(freshApp.GetIPAddress("0012A9B3C4D5"), c.address);
    const auto ipv4 = fresh.discovery.CallsOf(Call::kGetIPAddress);
    ASSERT_EQ(ipv4.size(), 2u);
    EXPECT_FALSE(ipv4[0].bufferGiven);
    EXPECT_EQ(ipv4[0].length, 0u);
    EXPECT_TRUE(ipv4[1].bufferGiven);
    EXPECT_EQ(ipv4[1].length, c.ipv4Length);
    const auto ipv6 = fresh.discovery.CallsOf(Call::kGetIPv6Addresses);
    ASSERT_EQ(ipv6.size(), c.ipv6Length ? 2u : 0u);
    if (c.ipv6Length) {
      EXPECT_FALSE(ipv6[0].bufferGiven);
      EXPECT_EQ(ipv6[0].length, 0u);
      EXPECT_TRUE(ipv6[1].bufferGiven);
      EXPECT_EQ(ipv6[1].length, *c.ipv6Length);
    }
  }
}

// The blocks share one fixture and build on each other. Without a hardware address the result is
// 14; with one it is 13, whether discovery finds nothing or finds a device that does not answer,
// and only the log tells those two apart.
TEST_F(RediscoveryTest, ResultCodesWhenNothingHelps) {
  {
    printer.macAddress.clear();
    Unreachable();
    Unreachable();
    EXPECT_EQ(Try(), 14);
  }
  {
    printer.macAddress = "0012A9B3C4D5";
    printer.hostName.clear();
    // Set again because a failed read at the stored address leaves it empty; the host name is
    // empty too, so one failure is enough here.
    printer.ipAddress = "10.0.0.5";
    Unreachable();
    EXPECT_EQ(Try(), 13);  // nothing discovered
    EXPECT_EQ(printer.ipAddress, "");
  }
  {
    fake.discovery.devices = {{"10.0.0.77", {}}};
    printer.ipAddress = "10.0.0.5";
    // The first failure is for the stored address, the second for the discovered 10.0.0.77.
    Unreachable();
    Unreachable();
    EXPECT_EQ(Try(), 13);  // found, but silent there too
    EXPECT_THAT(fake.LogLines(), Contains("Downloader- TryToCommunicateWithDevice - ReadXMLFile failed after "
                                          "successful IP discovery."));
  }
}

// The record still holds a usable address and host name, yet no connection is made: ioType alone
// decides whether the fallbacks run.
TEST_F(RediscoveryTest, UsbAndFileHaveNoFallback) {
  fake.libraries.FailToLoad("libcorvanepccompio.so", "not here");
  printer.ioType = IO_USB;
  const PrinterConnection before = printer;
  EXPECT_EQ(Try(), 20);
  EXPECT_EQ(printer.ipAddress, before.ipAddress);
  EXPECT_TRUE(fake.http.Connects().empty());
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader- TryToCommunicateWithDevice - ReadXMLFile failed - not network."));
}

// A failed startup must not be followed by a shutdown, while a failure in a later step must still
// be followed by exactly one.
TEST_F(RediscoveryTest, EveryDiscoveryFailureEndsEmptyAndShutsDownOnlyAfterStartup) {
  struct Case {
    Call failing;
    std::string line;
    bool shutdown;
  };
  const Case cases[] = {
      {Call::kStartup, "Downloader- GetIPAddress SDI_startup failure. 9", false},
      {Call::kDiscoverMac, "Downloader- GetIPAddress SDI_discoverMAC failure. 9", true},
      {Call::kGetNumDiscoveredDevices, "Downloader- GetIPAddress SDI_getNumDiscoveredDevices failure. 9", true},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    CDownloaderApp fresh_app(fresh.services, {"downloader"});
    fresh_app.InitInstance();
    fresh.discovery.devices = {{"10.0.0.77", {}}};
    fresh.discovery.failures[c.failing] = 9;
    EXPECT_EQ(fresh_app.GetIPAddress("0012A9B3C4D5"), "");
    EXPECT_THAT(fresh.LogLines(), Contains(c.line));
    EXPECT_EQ(fresh.discovery.CallsOf(Call::kShutdown).size(), c.shutdown ? 1u : 0u);
  }
  // An empty hardware address is turned away before the library is touched. The loop used its own
  // platforms, so fake has recorded no calls up to here.
  EXPECT_EQ(app.GetIPAddress(""), "");
  EXPECT_TRUE(fake.discovery.calls.empty());
}

}  // namespace
