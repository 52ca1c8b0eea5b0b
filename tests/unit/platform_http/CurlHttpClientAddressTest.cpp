// What CurlHttpClient refuses before anything goes on the wire: hosts that
// are not a plain server address, paths no request line may hold, unknown
// verbs.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/http/CurlHttpClient.h"

namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Checks at which step the client turns down bad input. A bad host or port already fails in
// Connect, which gives no connection; a bad verb or path passes Connect and fails in Send. Both
// are tables of cases run by a parameterized test, and a plain test between them holds the
// opposite side, the addresses that Connect must accept.
struct AddressCase {
  const char* name;
  const char* host;
  unsigned port;
};

class RefusedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RefusedAddressTest, ConnectFailsInTheServerStep) {
  platform::CurlHttpClient client;
  platform::ConnectFailure failure;
  EXPECT_EQ(client.Connect("Downloader", GetParam().host, GetParam().port, failure), nullptr);
  EXPECT_EQ(failure.step, platform::ConnectFailure::Step::Server);
  EXPECT_EQ(failure.errorCode, CURLE_URL_MALFORMAT);
}

// Each case has a single flaw: the port cases use a good host, and the host cases a good port. 0
// and 65536 lie just outside the valid ports 1 to 65535. An IPv6 address needs its brackets, so
// "::1" is refused here while "[::1]" is accepted below. The case names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(HostsAndPorts, RefusedAddressTest,
                         ::testing::Values(AddressCase{"Empty", "", 8080}, AddressCase{"WithAPath", "printer/DevMgmt", 8080},
                                           AddressCase{"WithAUser", "user@printer", 8080},
                                           AddressCase{"WithAPort", "printer:80", 8080},
                                           AddressCase{"WithAQuery", "printer?x", 8080},
                                           AddressCase{"WithAFragment", "printer#x", 8080},
                                           AddressCase{"WithABlank", "bad host", 8080},
                                           AddressCase{"Ipv6Loopback", "::1", 8080},
                                           AddressCase{"UnclosedBracket", "[::1", 8080},
                                           AddressCase{"WithALineBreak", "printer\r\nX: y", 8080},
                                           AddressCase{"PortZero", "printer", 0},
                                           AddressCase{"PortAbove65535", "printer", 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AcceptedAddressTest, NamesAndAddressesConnectWithoutContactingTheServer) {
  platform::CurlHttpClient client;
  for (const char* host : {"localhost", "printer.example", "192.168.1.20", "[::1]", "[fe80::1:2]"}) {
    // Starts with a wrong step and code, so the checks below prove that a successful Connect
    // resets both.
    platform::ConnectFailure failure{platform::ConnectFailure::Step::Session, -1};
    EXPECT_NE(client.Connect("Downloader", host, 8080, failure), nullptr) << host;
    EXPECT_EQ(failure.step, platform::ConnectFailure::Step::None) << host;
    EXPECT_EQ(failure.errorCode, 0) << host;
  }
}

struct RequestCase {
  const char* name;
  const char* verb;
  const char* path;
};

class RefusedRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RefusedRequestTest, SendFailsInTheOpenRequestStep) {
  platform::CurlHttpClient client;
  platform::ConnectFailure failure;
  // Connect does not contact the server, so nothing needs to listen on this port.
  auto connection = client.Connect("Downloader", "127.0.0.2", 9, failure);
  ASSERT_NE(connection, nullptr);
  HttpRequest request;
  request.verb = GetParam().verb;
  request.path = GetParam().path;

  const HttpResponse response = connection->Send(request);

  // This step, rather than one for a failed connection, shows that the request was refused before
  // it was sent.
  EXPECT_EQ(response.failure, HttpResponse::Failure::OpenRequest);
  // Only the step is fixed; the code may be any curl error.
  EXPECT_NE(response.errorCode, CURLE_OK);
  EXPECT_FALSE(response.errorText.empty());
  EXPECT_TRUE(response.rawHeaders.empty());
}

// In a request line, the break in the path would end the line and turn "X-Injected: 1" into a
// header of its own. The second case does this with a bare newline and no leading slash. The verb
// cases use a well-formed path, so only the verb can be the cause; "get" shows that case matters.
INSTANTIATE_TEST_SUITE_P(VerbsAndPaths, RefusedRequestTest,
                         ::testing::Values(RequestCase{"LineBreakInThePath", "GET", "/page\r\nX-Injected: 1"},
                                           RequestCase{"NewlineInARelativePath", "GET", "page\nX-Injected: 1"},
                                           RequestCase{"PostVerb", "POST", "/DevMgmt/ProductConfigDyn.xml"},
                                           RequestCase{"LowerCaseVerb", "get", "/DevMgmt/ProductConfigDyn.xml"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
