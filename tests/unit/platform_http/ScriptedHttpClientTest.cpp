// The HTTP double that the channel logic's tests use: it records what the
// code under test asked for and answers in the scripted order.
#include <gtest/gtest.h>

#include "tests/support/platform/http/ScriptedHttpClient.h"

namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// One connect failure and two answers are queued, then used up by two connects and three requests,
// so the test also shows what happens when the script runs out. The same ConnectFailure serves
// both connects, which proves that success clears what the failure left in it.
HttpRequest Get(const std::string& path) {
  HttpRequest request;
  request.verb = "GET";
  request.path = path;
  return request;
}

TEST(ScriptedHttpClientTest, RecordsConnectionsAndRequestsAndAnswersInOrder) {
  platform::ScriptedHttpClient client;
  client.FailNextConnect(platform::ConnectFailure::Step::Server, 12029);
  client.AnswerOk("<ProductConfigDyn/>");
  client.AnswerFailure(HttpResponse::Failure::Send, 12002, "timed out");

  platform::ConnectFailure failure;
  EXPECT_EQ(client.Connect("Downloader", "printer", 8080, failure), nullptr);
  EXPECT_EQ(failure.step, platform::ConnectFailure::Step::Server);
  EXPECT_EQ(failure.errorCode, 12029);
  auto connection = client.Connect("Downloader", "192.168.1.20", 8080, failure);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(failure.step, platform::ConnectFailure::Step::None);
  EXPECT_EQ(failure.errorCode, 0);

  const HttpResponse first = connection->Send(Get("/DevMgmt/ProductConfigDyn.xml"));
  EXPECT_EQ(first.failure, HttpResponse::Failure::None);
  EXPECT_EQ(first.body, "<ProductConfigDyn/>");
  // Searching backwards from position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(first.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(connection->Send(Get("/DevMgmt/ProductStatusDyn.xml")).failure, HttpResponse::Failure::Send);
  EXPECT_EQ(connection->Send(Get("/DevMgmt/MediaDyn.xml")).failure, HttpResponse::Failure::Send);  // none left

  // Failed attempts are recorded too: the refused connect is at index 0, the working one at index
  // 1.
  ASSERT_EQ(client.Connects().size(), 2u);
  EXPECT_EQ(client.Connects()[1].host, "192.168.1.20");
  EXPECT_EQ(client.Connects()[1].port, 8080u);
  // The third request is recorded although no answer was left for it.
  ASSERT_EQ(client.Requests().size(), 3u);
  EXPECT_EQ(client.Requests()[0].connection, 1u);
  EXPECT_EQ(client.Requests()[1].request.path, "/DevMgmt/ProductStatusDyn.xml");
  EXPECT_EQ(client.UnusedAnswers(), 0u);
}

}  // namespace
