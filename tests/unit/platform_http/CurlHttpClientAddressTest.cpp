// What CurlHttpClient refuses before anything goes on the wire: hosts that
// are not a plain server address, paths that lead elsewhere, unknown verbs.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/http/CurlHttpClient.h"

namespace {

using platform::HttpRequest;
using platform::HttpResponse;

struct AddressCase {
  const char* host;
  unsigned port;
};

class RefusedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RefusedAddressTest, ConnectFails) {
  platform::CurlHttpClient client;
  int errorCode = 0;
  EXPECT_EQ(client.Connect("Downloader", GetParam().host, GetParam().port, errorCode), nullptr);
  EXPECT_EQ(errorCode, CURLE_URL_MALFORMAT);
}

INSTANTIATE_TEST_SUITE_P(HostsAndPorts, RefusedAddressTest,
                         ::testing::Values(AddressCase{"", 8080}, AddressCase{"printer/DevMgmt", 8080},
                                           AddressCase{"user@printer", 8080}, AddressCase{"printer:80", 8080},
                                           AddressCase{"printer?x", 8080}, AddressCase{"printer#x", 8080},
                                           AddressCase{"bad host", 8080}, AddressCase{"::1", 8080},
                                           AddressCase{"[::1", 8080}, AddressCase{"printer\r\nX: y", 8080},
                                           AddressCase{"printer", 0}, AddressCase{"printer", 65536}));

TEST(AcceptedAddressTest, NamesAndAddressesConnectWithoutContactingTheServer) {
  platform::CurlHttpClient client;
  for (const char* host : {"localhost", "printer.example", "192.168.1.20", "[::1]", "[fe80::1:2]"}) {
    int errorCode = -1;
    EXPECT_NE(client.Connect("Downloader", host, 8080, errorCode), nullptr) << host;
    EXPECT_EQ(errorCode, 0) << host;
  }
}

struct RequestCase {
  const char* verb;
  const char* path;
};

class RefusedRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RefusedRequestTest, SendFailsInTheOpenRequestStep) {
  platform::CurlHttpClient client;
  int errorCode = -1;
  auto connection = client.Connect("Downloader", "127.0.0.2", 9, errorCode);
  ASSERT_NE(connection, nullptr);
  HttpRequest request;
  request.verb = GetParam().verb;
  request.path = GetParam().path;

  const HttpResponse response = connection->Send(request);

  EXPECT_EQ(response.failure, HttpResponse::Failure::OpenRequest);
  EXPECT_NE(response.errorCode, CURLE_OK);
  EXPECT_FALSE(response.errorText.empty());
  EXPECT_TRUE(response.rawHeaders.empty());
}

INSTANTIATE_TEST_SUITE_P(VerbsAndPaths, RefusedRequestTest,
                         ::testing::Values(RequestCase{"GET", " Show firewall prompt"},
                                           RequestCase{"GET", "@elsewhere.example/page"},
                                           RequestCase{"GET", ":81/page"}, RequestCase{"GET", "/page\r\nX-Injected: 1"},
                                           RequestCase{"POST", "/DevMgmt/ProductConfigDyn.xml"},
                                           RequestCase{"get", "/DevMgmt/ProductConfigDyn.xml"}));

}  // namespace
