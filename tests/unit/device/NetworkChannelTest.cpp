// HTTP to the printer: what is asked of the client and what is made of the
// answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "xml/XML_PARSER.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Failure = platform::HttpResponse::Failure;

namespace {

class NetworkChannelTest : public ::testing::Test {
 protected:
  NetworkChannelTest() { app.InitInstance(); }
  platform::HttpResponse Response(std::string headers, std::string body) {
    platform::HttpResponse response;
    response.rawHeaders = std::move(headers);
    response.body = std::move(body);
    return response;
  }
  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
};

TEST_F(NetworkChannelTest, GetReturnsTheBodyWithPercentSignsReplaced) {
  fake.http.Answer(Response("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n", "<a>100% of 5%</a>"));
  CDeviceInfo channel(app);
  std::string document = "stale";
  ASSERT_TRUE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/DevMgmt/ProductStatusDyn.xml", document));
  EXPECT_EQ(document, "<a>100[percent] of 5[percent]</a>");
  const auto& request = fake.http.Requests().at(0).request;
  EXPECT_EQ(request.verb, "GET");
  EXPECT_EQ(request.path, "/DevMgmt/ProductStatusDyn.xml");
  EXPECT_FALSE(request.sendBody);
  EXPECT_EQ(request.connectTimeoutMs, 12000u);
  EXPECT_EQ(request.receiveTimeoutMs, 12000u);
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpOpenRequest GET "
                              "10.0.0.5:8080/DevMgmt/ProductStatusDyn.xml"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpSendRequest returned with 1"));
  EXPECT_THAT(fake.LogText(),
              HasSubstr(" DeviceInfo: SendHttpViaNetwork response: [HTTP/1.1 200 OK\r\nContent-Type: text/xml]\r\n"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork GET complete."));
}

TEST_F(NetworkChannelTest, FailuresAtEachStep) {
  struct Case {
    platform::HttpResponse response;
    std::string line;
  };
  platform::HttpResponse tooLong = Response("HTTP/1.1 200 OK\r\nX: " + std::string(506, 'h') + "\r\n\r\n", "<a/>");
  platform::HttpResponse fits = Response("HTTP/1.1 200 OK\r\nX: " + std::string(487, 'h') + "\r\n\r\n", "<a/>");
  ASSERT_EQ(fits.rawHeaders.size(), 511u);
  platform::HttpResponse refused;
  refused.failure = Failure::Send;
  refused.errorCode = 7;
  refused.errorText = "Failed to connect to 10.0.0.5 port 8080: Connection refused";
  platform::HttpResponse broken;
  broken.failure = Failure::Receive;
  platform::HttpResponse huge;
  huge.failure = Failure::BodyTooLarge;
  platform::HttpResponse badPath;
  badPath.failure = Failure::OpenRequest;
  badPath.errorCode = 3;
  badPath.errorText = "URL rejected: Malformed input to a URL function";
  const Case cases[] = {
      {tooLong, "DeviceInfo: SendHttpViaNetwork HttpQueryInfo failed"},
      {refused, "DeviceInfo: GetLastError 7 (Failed to connect to 10.0.0.5 port 8080: Connection refused)"},
      {broken, "DeviceInfo: SendHttpViaNetwork InternetQueryDataAvailable failed"},
      {huge, "DeviceInfo: SendHttpViaNetwork response larger than 8388608 bytes, refused"},
      {badPath, "DeviceInfo: SendHttpViaNetwork:HttpOpenRequest failed"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    CDownloaderApp freshApp(fresh.services, {"downloader"});
    freshApp.InitInstance();
    fresh.http.Answer(c.response);
    CDeviceInfo channel(freshApp);
    std::string document;
    EXPECT_FALSE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/DevMgmt/X.xml", document)) << c.line;
    EXPECT_THAT(fresh.LogLines(), Contains(c.line));
    EXPECT_THAT(fresh.LogLines(), Contains("DeviceInfo: Network Get_Device_Info Failed"));
  }
  fake.http.Answer(fits);
  CDeviceInfo channel(app);
  std::string document;
  EXPECT_TRUE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/DevMgmt/X.xml", document));
}

TEST_F(NetworkChannelTest, AnErrorPageIsAnAnswerThatDoesNotParse) {
  fake.http.Answer(Response("HTTP/1.1 404 Not Found\r\n\r\n", "<html><body>Not found</body></html>"));
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  printer.ipAddress = "10.0.0.5";
  XML_PARSER anyDocument;
  // The HTML page is well-formed here; the status document simply stays empty.
  EXPECT_TRUE(app.ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &anyDocument));
  fake.http.Answer(Response("HTTP/1.1 404 Not Found\r\n\r\n", "<html><body>Not found<br></body></html>"));
  EXPECT_FALSE(app.ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &anyDocument));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- ReadXMLFile - error parsing ProductStatusDyn.xml"));
}

TEST_F(NetworkChannelTest, ThePutSendsTheDocumentAndLeavesItAlone) {
  fake.http.Answer(Response("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""));
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  printer.ipAddress = "10.0.0.5";
  std::string text = "<prdcfgdyn:ProductConfigDyn>é</prdcfgdyn:ProductConfigDyn>";
  ASSERT_TRUE(app.WriteXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", text));
  EXPECT_EQ(text, "<prdcfgdyn:ProductConfigDyn>é</prdcfgdyn:ProductConfigDyn>");
  const auto& request = fake.http.Requests().at(0).request;
  EXPECT_EQ(request.verb, "PUT");
  EXPECT_TRUE(request.sendBody);
  EXPECT_FALSE(request.readBody);
  EXPECT_EQ(request.body, text);
  EXPECT_THAT(fake.LogText(),
              HasSubstr("DeviceInfo: SendHttpViaNetwork PUT complete. Response [HTTP/1.1 200 OK\r\nContent-Length: 0]"));
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("HttpSendRequest returned"))));

  fake.http.AnswerFailure(Failure::Send, 28, "Connection timed out");
  std::string empty;
  EXPECT_FALSE(app.WriteXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", empty));
  EXPECT_EQ(fake.http.Requests().at(1).request.body, "");
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: SendHttpViaNetwork HttpSendRequest failed"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- WriteXMLFile - could not write ProductConfigDyn.xml to printer"));
}

TEST_F(NetworkChannelTest, OneObjectStaysWithItsFirstHost) {
  fake.http.AnswerOk("<a/>");
  fake.http.AnswerOk("<b/>");
  CDeviceInfo channel(app);
  std::string document;
  ASSERT_TRUE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/one", document));
  ASSERT_TRUE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.99", "/two", document));
  ASSERT_EQ(fake.http.Connects().size(), 1u);
  EXPECT_EQ(fake.http.Connects()[0].host, "10.0.0.5");
  EXPECT_EQ(fake.http.Requests().at(1).connection, 0u);
}

TEST_F(NetworkChannelTest, FirewallPromptAsksLocalhostAndReturnsQuietly) {
  CDeviceInfo channel(app);
  channel.Access_Network();
  ASSERT_EQ(fake.http.Connects().size(), 1u);
  EXPECT_EQ(fake.http.Connects()[0].host, "localhost");
  EXPECT_EQ(fake.http.Requests().at(0).request.path, " Show firewall prompt");
  const auto lines = fake.LogLines();
  EXPECT_EQ(lines.back(), "DeviceInfo: Access_Network Exit");
  EXPECT_THAT(lines, Contains("DeviceInfo: Access_Network Entry"));
}

TEST_F(NetworkChannelTest, AClientThatCannotStartFailsTheInitialisation) {
  fake.http.FailNextConnect(2);
  CDeviceInfo channel(app);
  std::string document;
  EXPECT_FALSE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/x", document));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Initialize - InternetOpen failed"));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Get_Device_Info Failed to initialize"));
}

}  // namespace
