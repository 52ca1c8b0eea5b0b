// The channel object over real HTTP (libcurl) to a peer on loopback that
// records what arrives: the firewall prompt's request to port 8080 of this
// machine, and the set-up step that fails for a host libcurl cannot use.
//
// The prompt's port is fixed, so the peer binds 127.0.0.1:8080 as the
// simulator does in the other tests; integration tests run one at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "platform/http/CurlHttpClient.h"
#include "tests/integration/platform_http/TcpTestPeer.h"
#include "tests/support/platform/FakePlatform.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

constexpr unsigned kPrinterHttpPort = 8080;

class NetworkChannelWireTest : public ::testing::Test {
 protected:
  NetworkChannelWireTest() {
    fake.services.http = &http;
    app = std::make_unique<CDownloaderApp>(fake.services, std::vector<std::string>{"downloader"});
    app->InitInstance();
  }

  // The channel object lives for the one call, as in the jobs, so its
  // connection is closed before the peer goes away.
  void AccessNetwork() {
    CDeviceInfo channel(*app);
    channel.Access_Network();
  }

  FakePlatform fake;
  platform::CurlHttpClient http;
  std::unique_ptr<CDownloaderApp> app;
};

TEST_F(NetworkChannelWireTest, TheFirewallPromptConnectsToPort8080OfThisMachine) {
  testpeer::RecordingPeer peer("127.0.0.1", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", kPrinterHttpPort);

  AccessNetwork();

  const std::vector<std::string> heads = peer.Heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_THAT(heads[0], StartsWith("GET /%20Show%20firewall%20prompt HTTP/1.1\r\n"));
  EXPECT_THAT(heads[0], HasSubstr("\r\nHost: localhost:8080\r\n"));
  EXPECT_THAT(heads[0], HasSubstr("\r\nUser-Agent: Downloader\r\n"));
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("DeviceInfo: Access_Network Entry"));
  EXPECT_THAT(lines,
              Contains("DeviceInfo: SendHttpViaNetwork:HttpOpenRequest GET localhost:8080 Show firewall prompt"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpSendRequest returned with 1"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork GET complete."));
  EXPECT_EQ(lines.back(), "DeviceInfo: Access_Network Exit");
}

TEST_F(NetworkChannelWireTest, TheFirewallPromptReturnsQuietlyWhenNothingListens) {
  const testpeer::RefusingPort refusing("127.0.0.1", kPrinterHttpPort);

  AccessNetwork();

  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpSendRequest returned with 0"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpSendRequest failed"));
  EXPECT_THAT(lines, Contains(StartsWith("DeviceInfo: GetLastError 7 (")));
  EXPECT_THAT(lines, Contains("DeviceInfo: Network Get_Device_Info Failed"));
  EXPECT_EQ(lines.back(), "DeviceInfo: Access_Network Exit");
}

struct HostCase {
  const char* name;
  const char* host;
};

class UnusableHostTest : public NetworkChannelWireTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(UnusableHostTest, FailsInTheConnectStep) {
  CDeviceInfo channel(*app);
  std::string document;

  EXPECT_FALSE(channel.Get_Device_Info(IO_NETWORK, GetParam().host, "/DevMgmt/ProductStatusDyn.xml", document));

  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("DeviceInfo: Initialize - InternetConnect failed"));
  EXPECT_THAT(lines, ::testing::Not(Contains("DeviceInfo: Initialize - InternetOpen failed")));
  EXPECT_EQ(lines.back(), "DeviceInfo: Get_Device_Info Failed to initialize");
}

INSTANTIATE_TEST_SUITE_P(Hosts, UnusableHostTest,
                         ::testing::Values(HostCase{"Empty", ""}, HostCase{"WithABlank", "bad host"},
                                           HostCase{"WithAPath", "printer/DevMgmt"}, HostCase{"WithAUser", "user@printer"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
