// The USB bulk channel: HTTP requests written by hand, answered as raw
// bytes, several on one connection; raw jobs on the same channel.
#include <gtest/gtest.h>

#include "tests/integration/printer_sim/SimTestFixture.h"
#include "tests/support/printer-sim/TestBundle.h"

namespace printer_sim_test {
namespace {

// Each test starts its own simulator from a named state file, checks Ready(), opens a connection
// to its Usb() endpoint, and compares the bytes that come back with what a printer should answer.
// Requests are literal text rather than the work of an HTTP client, so header spellings and
// message boundaries are under the test's control. Settings written over the channel are read back
// over the same channel. The raw job test sends a firmware file in place of a request and follows
// it through the simulator's job line and state.
constexpr const char* kGetMedia =
    "GET /DevMgmt/MediaDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\nHost: localhost\r\n\r\n";

// The caller passes the header with its colon and any blank, and the byte count is appended
// directly: "Content-Length: " with a five-byte body becomes "Content-Length: 5".
std::string PutRequest(std::string_view lengthHeader, const std::string& body) {
  return "PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\n" + std::string(lengthHeader) + std::to_string(body.size()) +
         "\r\nUSER-AGENT:corvane Proxy/3.0\r\nHost: localhost\r\n\r\n" + body;
}

// The body starts four bytes past the first blank line, after its CR LF CR LF. An answer without
// one gives an empty string, so a later TextAt finds nothing and the comparison fails.
std::string BodyOf(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

TEST(UsbChannelTest, AnswersAHandWrittenGetWithRawHttp) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  auto channel = SimConnection::Open(sim->Usb());
  ASSERT_TRUE(channel);
  ASSERT_TRUE(channel->Send(kGetMedia));
  const std::string answer = channel->ReadHttpAnswer(5s);
  const std::string body = BodyOf(answer);
  // The head is everything before the body and is compared whole, so an extra header or a
  // different order fails too. The length is checked against the bytes received.
  EXPECT_EQ(answer.substr(0, answer.size() - body.size()),
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n");
  EXPECT_EQ(TextAt(body, "/mediadyn:MediaDyn/dd:MediaSizeName"), "Letter");
}

struct LengthHeaderCase {
  const char* name;
  const char* header;
};

class UsbLengthHeaderTest : public testing::TestWithParam<LengthHeaderCase> {};

TEST_P(UsbLengthHeaderTest, PutBodyIsTakenAndTheConnectionServesTheNextRequest) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // The current document is needed first because SettingsDocument repeats its root attributes.
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  const std::string body =
      SettingsDocument(config, "PreferredLanguage", "es", "CountryAndRegionNameNoReboot", "spain");
  auto channel = SimConnection::Open(sim->Usb());
  ASSERT_TRUE(channel);
  ASSERT_TRUE(channel->Send(PutRequest(GetParam().header, body)));
  EXPECT_EQ(channel->ReadHttpAnswer(5s), "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  // This goes out on the same connection. Had the PUT's length header not been understood, the
  // body bytes would still be in the stream and be taken for the start of this request.
  ASSERT_TRUE(channel->Send(
      "GET /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\n"
      "Host: localhost\r\n\r\n"));
  const std::string after = BodyOf(channel->ReadHttpAnswer(5s));
  EXPECT_EQ(TextAt(after, "//prdcfgdyn:ProductLanguage/dd:DeviceLanguage"), "es");
  // The country was written as CountryAndRegionNameNoReboot but is read back under
  // CountryAndRegionName.
  EXPECT_EQ(TextAt(after, "//prdcfgdyn:ProductSettings/prdcfgdyn:CountryAndRegionName"), "spain");
}

// The name becomes part of the test's name, where GoogleTest does not accept hyphens or blanks, so
// each spelling is described in words.
INSTANTIATE_TEST_SUITE_P(Spellings, UsbLengthHeaderTest,
                         testing::Values(LengthHeaderCase{"UpperCaseUnderscore", "CONTENT_LENGTH:"},
                                         LengthHeaderCase{"UpperCaseHyphen", "CONTENT-LENGTH:"},
                                         LengthHeaderCase{"MixedCaseHyphenAndBlank", "Content-Length: "},
                                         LengthHeaderCase{"LowerCaseUnderscore", "content_length:"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsbChannelTest, TwoRequestsWrittenAtOnceGetTwoAnswers) {
  const auto sim = StartSim("calibrating-then-ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  auto channel = SimConnection::Open(sim->Usb());
  ASSERT_TRUE(channel);
  const std::string get =
      "GET /DevMgmt/ProductStatusDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\n"
      "Host: localhost\r\n\r\n";
  // Both requests arrive in one write, so the bytes after the first one must be kept and served as
  // the second.
  ASSERT_TRUE(channel->Send(get + get));
  EXPECT_EQ(TextAt(BodyOf(channel->ReadHttpAnswer(5s)), "//pscat:StatusCategory"), "calibrating");
  EXPECT_EQ(TextAt(BodyOf(channel->ReadHttpAnswer(5s)), "//pscat:StatusCategory"), "calibrating");
}

TEST(UsbChannelTest, MalformedRequestGetsBadRequestAndTheChannelCloses) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  auto channel = SimConnection::Open(sim->Usb());
  ASSERT_TRUE(channel);
  // With "lots" as the length, the end of the body cannot be known, nor where a next request would
  // start, so the connection has to end after the error answer.
  ASSERT_TRUE(channel->Send("PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\nCONTENT_LENGTH:lots\r\n\r\n"));
  EXPECT_TRUE(channel->ReadFor(5s).starts_with("HTTP/1.1 400 Bad Request\r\n"));
  EXPECT_TRUE(channel->PeerClosed());
}

TEST(UsbChannelTest, RawJobOnTheChannelIsSpooledAndProgramsThePrinter) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // The string is built from an iterator pair, which keeps zero bytes inside the firmware. SendJob
  // then closes the sending side, which marks the end of the job.
  const auto firmware = test_support::ReadFileBytes(PrinterData("firmware-20260101.rfu"));
  ASSERT_TRUE(SendJob(sim->Usb(), std::string(firmware.begin(), firmware.end())));
  const auto line = sim->WaitForJob(1, 10s);
  ASSERT_TRUE(line);
  // Only the end of the job line is compared. The date appears here as 20260101 and in the state
  // as 2026-01-01.
  EXPECT_TRUE(line->ends_with("kind=firmware detail=20260101")) << *line;
  EXPECT_TRUE(sim->WaitForState("firmware_date", "2026-01-01", 15s)) << sim->Output();
}

}  // namespace
}  // namespace printer_sim_test
