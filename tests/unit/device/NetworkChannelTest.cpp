// HTTP to the printer: what is asked of the client and what is made of the
// answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "tests/support/platform/FakePlatform.h"
#include "xml/XML_PARSER.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using Failure = platform::HttpResponse::Failure;

namespace {

// Tests with a single exchange use the platform and program held here. Those that run through a
// table build new ones for each case, because log lines and recorded requests pile up in one
// FakePlatform and a line from an earlier case could satisfy a later check.
class NetworkChannelTest : public ::testing::Test {
 protected:
  NetworkChannelTest() { app.InitInstance(); }
  // The failure fields keep their defaults, so what this builds counts as an exchange that worked.
  // The headers must include the status line and the closing blank line.
  platform::HttpResponse Response(std::string headers, std::string body) {
    platform::HttpResponse response;
    response.rawHeaders = std::move(headers);
    response.body = std::move(body);
    return response;
  }
  // It must stay above app, which is constructed from its services.
  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
};

TEST_F(NetworkChannelTest, GetReturnsTheBodyAndLogsItsPercentSignsAsWords) {
  fake.http.Answer(Response("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n", "<a>100% of 5%</a>"));
  CDeviceInfo channel(app);
  std::string document = "stale";
  ASSERT_TRUE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/DevMgmt/ProductStatusDyn.xml", document));
  // The document keeps its percent signs; only the copy written to the log has them turned into
  // "[percent]". Code that changed the text in place for the log would fail here.
  EXPECT_EQ(document, "<a>100% of 5%</a>");
  EXPECT_THAT(fake.LogLines(), Contains("<a>100[percent] of 5[percent]</a>"));
  const auto& request = fake.http.Requests().at(0).request;
  EXPECT_EQ(request.verb, "GET");
  EXPECT_EQ(request.path, "/DevMgmt/ProductStatusDyn.xml");
  EXPECT_FALSE(request.sendBody);
  // The limits are in milliseconds: 12 seconds to connect, 12 to receive and 60 for the exchange
  // as a whole.
  EXPECT_EQ(request.connectTimeoutMs, 12000u);
  EXPECT_EQ(request.receiveTimeoutMs, 12000u);
  EXPECT_EQ(request.exchangeTimeoutMs, 60000u);
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpOpenRequest GET "
                              "10.0.0.5:8080/DevMgmt/ProductStatusDyn.xml"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork:HttpSendRequest returned with 1"));
  // The headers contain line breaks, so they are looked for in the whole log text and not in
  // single lines. The blank line that ends them is cut off before the closing bracket.
  EXPECT_THAT(fake.LogText(),
              HasSubstr(" DeviceInfo: SendHttpViaNetwork response: [HTTP/1.1 200 OK\r\nContent-Type: text/xml]\r\n"));
  EXPECT_THAT(lines, Contains("DeviceInfo: SendHttpViaNetwork GET complete."));
}

TEST_F(NetworkChannelTest, FailuresAtEachStep) {
  struct Case {
    platform::HttpResponse response;
    std::string line;
  };
  // The headers around the filler take 24 characters, 20 before it and 4 after. 506 + 24 makes
  // 530, which is refused, and 487 + 24 makes 511, which is accepted at the end of the test. The
  // ASSERT keeps that sum true if the text is edited.
  platform::HttpResponse tooLong = Response("HTTP/1.1 200 OK\r\nX: " + std::string(506, 'h') + "\r\n\r\n", "<a/>");
  platform::HttpResponse fits = Response("HTTP/1.1 200 OK\r\nX: " + std::string(487, 'h') + "\r\n\r\n", "<a/>");
  ASSERT_EQ(fits.rawHeaders.size(), 511u);
  platform::HttpResponse refused;
  refused.failure = Failure::Send;
  refused.errorCode = 7;
  refused.errorText = "Failed to connect to 10.0.0.5 port 8080: Connection refused";
  platform::HttpResponse broken;
  broken.failure = Failure::Receive;
  // The client reports the size failure itself, so no large body has to be built. The 8388608
  // bytes in the expected line are 8 * 1024 * 1024.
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
  // Each case must leave two lines: its own, which tells where the exchange broke off, and the
  // common one of the failed call.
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
  // This is the counterpart to the first case: headers of 511 characters go through, so it was
  // their length that was refused and not the X header.
  fake.http.Answer(fits);
  CDeviceInfo channel(app);
  std::string document;
  EXPECT_TRUE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/DevMgmt/X.xml", document));
}

TEST_F(NetworkChannelTest, AnErrorPageIsAnAnswerThatDoesNotParse) {
  // The status 404 is not judged when a page is fetched; whether the read succeeds depends only on
  // whether the body can be parsed.
  fake.http.Answer(Response("HTTP/1.1 404 Not Found\r\n\r\n", "<html><body>Not found</body></html>"));
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  printer.ipAddress = "10.0.0.5";
  XML_PARSER anyDocument;
  // The HTML page is well-formed here; the status document simply stays empty.
  EXPECT_TRUE(app.ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &anyDocument));
  // The unclosed br is normal in HTML but makes the page malformed as XML, so the same status now
  // ends in a parse error.
  fake.http.Answer(Response("HTTP/1.1 404 Not Found\r\n\r\n", "<html><body>Not found<br></body></html>"));
  EXPECT_FALSE(app.ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &anyDocument));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- ReadXMLFile - error parsing ProductStatusDyn.xml"));
}

// The printer's answer is bounded by what a document may hold: one over a
// limit is refused with the reason in the log, one just within loads.
TEST_F(NetworkChannelTest, DocumentsOverTheLimitsAreRefusedWithTheReason) {
  // attributes(2) gives ' a0="0" a1="1"'. The names are numbered because XML forbids the same
  // attribute twice in one element; repeated names would be refused for that and not for their
  // count.
  const auto attributes = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
  };
  // elements(2) gives "<e/><e/>", so each unit of count adds exactly one node.
  const auto elements = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "<e/>";
    return text;
  };
  struct Case {
    std::string body;
    std::string reason;  // empty: loads
  };
  const std::size_t maxAttributes = platform::kMaxAttributesPerElement;
  const std::size_t maxNodes = platform::kMaxNodesPerDocument;
  const std::string tooManyAttributes = "more than " + std::to_string(maxAttributes) + " attributes in the element ";
  // The cases stand on both sides of each limit. The outer element counts as a node too: maxNodes
  // - 1 children plus <s> just fit, and one more child is too many. The case with <t> shows that
  // the reason names the element at fault and not the root.
  const Case cases[] = {
      {"<s" + attributes(maxAttributes) + "/>", ""},
      {"<s" + attributes(maxAttributes + 1) + "/>", tooManyAttributes + "<s>"},
      {"<s><t" + attributes(20 * maxAttributes) + "/></s>", tooManyAttributes + "<t>"},
      // Cut short inside the start tag: still refused for the attributes.
      {"<s" + attributes(20 * maxAttributes), tooManyAttributes + "<s>"},
      {"<s>" + elements(maxNodes - 1) + "</s>", ""},
      {"<s>" + elements(maxNodes) + "</s>", "more than " + std::to_string(maxNodes) + " nodes in the document"},
  };
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  printer.ipAddress = "10.0.0.5";
  for (const Case& c : cases) {
    FakePlatform fresh;
    CDownloaderApp freshApp{fresh.services, {"downloader"}};
    freshApp.InitInstance();
    fresh.http.Answer(Response("HTTP/1.1 200 OK\r\n\r\n", c.body));
    XML_PARSER anyDocument;
    const bool loaded = freshApp.ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &anyDocument);
    // The size is printed when this fails, since the bodies themselves are too long to be of use
    // in a message.
    EXPECT_EQ(loaded, c.reason.empty()) << c.body.size();
    if (!c.reason.empty()) {
      // A refusal is logged twice, once with the exact reason and once with the general parse
      // error that other unreadable documents get as well.
      EXPECT_THAT(fresh.LogLines(), Contains("Downloader- ReadXMLFile - ProductStatusDyn.xml refused: " + c.reason));
      EXPECT_THAT(fresh.LogLines(), Contains("Downloader- ReadXMLFile - error parsing ProductStatusDyn.xml"));
    }
  }
}

TEST_F(NetworkChannelTest, ThePutSendsTheDocumentAndLeavesItAlone) {
  fake.http.Answer(Response("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""));
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  printer.ipAddress = "10.0.0.5";
  // The letter outside ASCII makes a change of encoding visible: the request must carry the same
  // bytes as the text, and the caller's string must be unchanged afterwards.
  std::string text = "<prdcfgdyn:ProductConfigDyn>é</prdcfgdyn:ProductConfigDyn>";
  ASSERT_TRUE(app.WriteXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", text));
  EXPECT_EQ(text, "<prdcfgdyn:ProductConfigDyn>é</prdcfgdyn:ProductConfigDyn>");
  const auto& request = fake.http.Requests().at(0).request;
  EXPECT_EQ(request.verb, "PUT");
  EXPECT_TRUE(request.sendBody);
  // A write needs only the headers of the answer, so the client is told not to read a body.
  EXPECT_FALSE(request.readBody);
  EXPECT_EQ(request.body, text);
  EXPECT_THAT(fake.LogText(),
              HasSubstr("DeviceInfo: SendHttpViaNetwork PUT complete. Response [HTTP/1.1 200 OK\r\nContent-Length: 0]"));
  // This line belongs to the log of a GET; the write reports its outcome in the "PUT complete"
  // line instead.
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("HttpSendRequest returned"))));

  // The second write has an empty document and gets no answer. The request is recorded all the
  // same, at index 1, with an empty body.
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

TEST_F(NetworkChannelTest, EachFailedSetUpStepHasItsOwnLine) {
  using Step = platform::ConnectFailure::Step;
  struct Case {
    Step step;
    std::string line;
  };
  // Setting up has two steps, and the failure of either must be told apart in the log, although
  // the caller gets the same false for both.
  const Case cases[] = {
      {Step::Session, "DeviceInfo: Initialize - InternetOpen failed"},
      {Step::Server, "DeviceInfo: Initialize - InternetConnect failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakePlatform fresh;
    CDownloaderApp freshApp(fresh.services, {"downloader"});
    freshApp.InitInstance();
    fresh.http.FailNextConnect(c.step, 2);
    CDeviceInfo channel(freshApp);
    std::string document;
    EXPECT_FALSE(channel.Get_Device_Info(IO_NETWORK, "10.0.0.5", "/x", document));
    const auto lines = fresh.LogLines();
    const auto at = std::find(lines.begin(), lines.end(), c.line);
    ASSERT_NE(at, lines.end());
    // The next line is read through at + 1, which would be past the end if the step's line were
    // the last one.
    ASSERT_NE(at + 1, lines.end());
    // The general line must follow the specific one directly, so the order of the two is checked
    // and not only their presence.
    EXPECT_EQ(*(at + 1), "DeviceInfo: Get_Device_Info Failed to initialize");
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Initialize - successful"))));
  }
}

TEST_F(NetworkChannelTest, ThePutLineFollowsTheOpenedRequestOnly) {
  struct Case {
    const char* name;
    // No value means that the printer answers; otherwise this is the point at which the exchange
    // fails.
    std::optional<Failure> failure;
    std::vector<std::string> lines;  // after the line that opens the request
  };
  const std::string document = "<cfg>x</cfg>";
  // The line with the document is written once the request is open and before the answer is known.
  // It is therefore there when sending fails, and missing when the request could not be opened at
  // all.
  const Case cases[] = {
      {"answered",
       std::nullopt,
       {"DeviceInfo: SendHttpViaNetwork:HttpOpenRequest successful",
        "DeviceInfo: SendHttpViaNetwork PUT [" + document + "]",
        "DeviceInfo: SendHttpViaNetwork PUT complete. Response [HTTP/1.1 200 OK]"}},
      {"not answered",
       Failure::Send,
       {"DeviceInfo: SendHttpViaNetwork:HttpOpenRequest successful",
        "DeviceInfo: SendHttpViaNetwork PUT [" + document + "]",
        "DeviceInfo: SendHttpViaNetwork HttpSendRequest failed", "DeviceInfo: GetLastError 28 (timed out)",
        "DeviceInfo: Network Set_Device_Info Failed"}},
      {"request not opened",
       Failure::OpenRequest,
       {"DeviceInfo: SendHttpViaNetwork:HttpOpenRequest failed", "DeviceInfo: GetLastError 28 (timed out)",
        "DeviceInfo: Network Set_Device_Info Failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    CDownloaderApp freshApp(fresh.services, {"downloader"});
    freshApp.InitInstance();
    if (c.failure) {
      fresh.http.AnswerFailure(*c.failure, 28, "timed out");
    } else {
      fresh.http.Answer(Response("HTTP/1.1 200 OK\r\n\r\n", ""));
    }
    CDeviceInfo channel(freshApp);
    std::string text = document;
    // The optional counts as true when it holds a failure, so the write is expected to succeed
    // exactly when there is none.
    EXPECT_EQ(channel.Set_Device_Info(IO_NETWORK, "10.0.0.5", "/DevMgmt/ProductConfigDyn.xml", text), !c.failure);
    const auto lines = fresh.LogLines();
    const auto opened = std::find(lines.begin(), lines.end(),
                                  "DeviceInfo: SendHttpViaNetwork:HttpOpenRequest PUT "
                                  "10.0.0.5:8080/DevMgmt/ProductConfigDyn.xml");
    ASSERT_NE(opened, lines.end());
    // Everything after the opening line is compared as one list, so an additional, missing or
    // moved line fails the test. The ASSERT before it makes sure that opened + 1 can be used.
    EXPECT_THAT(std::vector<std::string>(opened + 1, lines.end()), ElementsAreArray(c.lines));
  }
}

}  // namespace
