// CurlHttpClient against a peer that writes exact bytes: header blocks, line
// ends, resets and floods that an ordinary web server does not produce.
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/http/CurlHttpClient.h"
#include "tests/integration/platform_http/TcpTestPeer.h"

namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using Failure = HttpResponse::Failure;
using testpeer::TcpTestPeer;

// ADD_FAILURE stands in for an ASSERT macro, which cannot be used in a function that returns a
// value; a failed connect therefore gives back a default response. The client and connection end
// on return, which handlers sitting in WaitForClose need, because the peer's destructor joins
// their thread.
HttpResponse GetFrom(const TcpTestPeer& peer, unsigned receiveTimeoutMs = 12000) {
  platform::CurlHttpClient client;
  platform::ConnectFailure failure;
  auto connection = client.Connect("Downloader", "127.0.0.2", peer.Port(), failure);
  if (!connection) {
    ADD_FAILURE() << "Connect failed with " << failure.errorCode;
    return {};
  }
  HttpRequest request;
  request.verb = "GET";
  request.path = "/DevMgmt/ProductStatusDyn.xml";
  request.receiveTimeoutMs = receiveTimeoutMs;
  return connection->Send(request);
}

TEST(CurlHttpClientWireTest, KeepsTheLastHeaderBlockWithEveryLineEndedByCrLf) {
  TcpTestPeer peer("127.0.0.2", [](int connection) {
    std::string head;
    if (!testpeer::ReadRequestHead(connection, head)) return;
    // The 100 Continue block must not show up in rawHeaders. In the final block the first two
    // lines end in a bare LF, which the client has to turn into CR LF.
    testpeer::SendAll(connection,
                      "HTTP/1.1 100 Continue\r\n\r\n"
                      "HTTP/1.1 200 OK\nContent-Length: 4\nServer: printer\r\n\r\n<a/>");
    testpeer::WaitForClose(connection);
  });

  const HttpResponse response = GetFrom(peer);

  ASSERT_EQ(response.failure, Failure::None) << response.errorText;
  EXPECT_EQ(response.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nServer: printer\r\n\r\n");
  EXPECT_EQ(response.body, "<a/>");
}

TEST(CurlHttpClientWireTest, ResetBeforeTheHeadersFailsTheSendStep) {
  TcpTestPeer peer("127.0.0.2", [](int connection) {
    std::string head;
    testpeer::ReadRequestHead(connection, head);
    // Reset only sets a zero linger time; the reset itself goes out when the peer's loop closes
    // the socket after this handler returns.
    testpeer::Reset(connection);
  });

  const HttpResponse response = GetFrom(peer);

  EXPECT_EQ(response.failure, Failure::Send);
  EXPECT_NE(response.errorCode, CURLE_OK);
  EXPECT_FALSE(response.errorText.empty());
}

TEST(CurlHttpClientWireTest, ResetInsideTheBodyFailsTheReceiveStep) {
  TcpTestPeer peer("127.0.0.2", [](int connection) {
    std::string head;
    if (!testpeer::ReadRequestHead(connection, head)) return;
    // The header block is complete, so the failure belongs to the receive step: 8 of the 1000
    // promised body bytes are sent, 992 are outstanding.
    testpeer::SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<partial");
    testpeer::Reset(connection);
  });

  const HttpResponse response = GetFrom(peer);

  EXPECT_EQ(response.failure, Failure::Receive);
  EXPECT_THAT(response.rawHeaders, ::testing::StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_FALSE(response.errorText.empty());
}

TEST(CurlHttpClientWireTest, AnswerThatNeverStartsFailsTheSendStepAfterTheReceiveLimit) {
  // The request is read and discarded without an answer; the handler ends once the client gives up
  // and closes.
  TcpTestPeer peer("127.0.0.2", [](int connection) { testpeer::WaitForClose(connection); });

  const HttpResponse response = GetFrom(peer, 1000);

  EXPECT_EQ(response.failure, Failure::Send);
  EXPECT_EQ(response.errorCode, CURLE_OPERATION_TIMEDOUT);
}

TEST(CurlHttpClientWireTest, EndlessHeadersFailWithoutFillingTheMemory) {
  TcpTestPeer peer("127.0.0.2", [](int connection) {
    std::string head;
    if (!testpeer::ReadRequestHead(connection, head)) return;
    testpeer::SendAll(connection, "HTTP/1.1 200 OK\r\n");
    // SendAll returns false once the client has dropped the connection, the loop's only way out.
    while (testpeer::SendAll(connection, "X-Filler: 0123456789012345678901234567890123456789\r\n")) {
    }
  });

  const HttpResponse response = GetFrom(peer);

  EXPECT_EQ(response.failure, Failure::Send);
  // The cap is 65536 bytes: after the 17-byte status line, at most 1259 whole filler lines of 52
  // bytes fit.
  EXPECT_LE(response.rawHeaders.size(), 64u << 10);
}

// The request line as it goes out: from the server's root, blanks sent as
// "%20", and nothing in a path leads to another server.
struct RequestLineCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  const char* path;
  const char* requestLine;
};

class CurlHttpClientRequestLineTest : public ::testing::TestWithParam<RequestLineCase> {};

TEST_P(CurlHttpClientRequestLineTest, ThePathGoesOutOnTheSameServer) {
  testpeer::RecordingPeer peer("127.0.0.2", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  {
    platform::CurlHttpClient client;
    platform::ConnectFailure failure;
    auto connection = client.Connect("Downloader", "127.0.0.2", peer.Port(), failure);
    ASSERT_NE(connection, nullptr) << failure.errorCode;
    HttpRequest request;
    request.verb = "GET";
    request.path = GetParam().path;
    const HttpResponse response = connection->Send(request);
    ASSERT_EQ(response.failure, Failure::None) << response.errorText;
  }
  // The peer stores a head before it answers, so it is already here once Send has returned.
  const std::vector<std::string> heads = peer.Heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_THAT(heads[0], ::testing::StartsWith(std::string(GetParam().requestLine) + "\r\n"));
  EXPECT_THAT(heads[0], ::testing::HasSubstr("\r\nHost: 127.0.0.2:" + std::to_string(peer.Port()) + "\r\n"));
}

// Joined straight to host and port, "@elsewhere.example/page" would turn them into user info and
// name another host; the leading slash keeps it inside the path. A blank becomes %20, while an
// existing escape such as %41 passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Paths, CurlHttpClientRequestLineTest,
    ::testing::Values(
        RequestLineCase{"Document", "/DevMgmt/ProductStatusDyn.xml", "GET /DevMgmt/ProductStatusDyn.xml HTTP/1.1"},
        RequestLineCase{"LeadingBlank", " Show firewall prompt", "GET /%20Show%20firewall%20prompt HTTP/1.1"},
        RequestLineCase{"BlanksAndEscapes", "/a b/c%41", "GET /a%20b/c%41 HTTP/1.1"},
        RequestLineCase{"UserPart", "@elsewhere.example/page", "GET /@elsewhere.example/page HTTP/1.1"},
        RequestLineCase{"PortPart", ":81/page", "GET /:81/page HTTP/1.1"},
        RequestLineCase{"Empty", "", "GET / HTTP/1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
