// HTTP written by hand onto the USB bulk channel, against a scripted
// channel library: the request bytes, the open retries on the virtual
// clock, the poll-and-read loop and the trimming of the answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/platform/usb/ScriptedUsbChannel.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Each test scripts the channel, runs one exchange through CDeviceInfo or the app, then checks the
// bytes written, the log and the virtual clock. The script is registered as the channel library
// before InitInstance runs. Member order matters: app is built from fake.services, so fake has to
// be declared before it and outlives it.
class UsbChannelTest : public ::testing::Test {
 protected:
  UsbChannelTest() {
    script.Provide(fake.libraries);
    app.InitInstance();
  }

  // A new CDeviceInfo is made for each request, so a test can swap the library between two calls
  // and the next call meets the new one. The result tells whether a document was obtained; the
  // text comes back through the argument.
  bool Get(std::string& document) {
    CDeviceInfo device(app);
    return device.Get_Device_Info(IO_USB, "USB001", "/DevMgmt/ProductStatusDyn.xml", document);
  }

  ScriptedUsbChannel script;
  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
};

TEST_F(UsbChannelTest, GetRequestBytesAndATrimmedAnswer) {
  // Header, blank line and body arrive in one short chunk. The line break after the last tag is
  // there to be trimmed.
  script.chunks = {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<a>x</a>\r\n"};
  std::string document;
  ASSERT_TRUE(Get(document));
  EXPECT_EQ(document, "<a>x</a>");
  EXPECT_THAT(script.openedPorts, ElementsAre("USB001"));
  // A single matcher element means that the whole request went out in one write. A GET has no body
  // but still announces a length of 0, here with a hyphen in the header name.
  EXPECT_THAT(script.written,
              ElementsAre("GET /DevMgmt/ProductStatusDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane "
                          "Proxy/3.0\r\nHost: localhost\r\n\r\n"));
  EXPECT_EQ(script.closes, 1);
  // The single 50 ms wait belongs to the polling. An open that works at once adds no sleep of its
  // own.
  EXPECT_THAT(fake.loop.Sleeps(), ElementsAre(50u));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: SendHttpViaUsb OpenBulk worked on try (1)"));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Closed Bulk."));
}

TEST_F(UsbChannelTest, FullPacketsAskForMore) {
  // 1024 bytes as two chunks of 512: a third poll finds nothing and ends it.
  const std::string header = "HTTP/1.1 200 OK\r\n\r\n";
  // The 9 is the three bytes of the opening tag plus the six of the closing tag and line break.
  // With a 19-byte header that leaves 996 filler bytes, so 19 + 3 + 996 + 6 = 1024, which the next
  // assertion guards.
  const std::string body = "<a>" + std::string(1024 - header.size() - 9, 'b') + "</a>\r\n";
  const std::string answer = header + body;
  ASSERT_EQ(answer.size(), 1024u);
  script.chunks = {answer.substr(0, 512), answer.substr(512)};
  std::string document;
  ASSERT_TRUE(Get(document));
  EXPECT_EQ(script.polls, 3);
  // The expected text is the body without its last two bytes: the trailing line break goes, the
  // filler from both chunks stays joined.
  EXPECT_EQ(document, body.substr(0, body.size() - 2));
}

TEST_F(UsbChannelTest, ShortChunkEndsTheAnswer) {
  // The first chunk has only 23 bytes, less than a full 512-byte packet, so reading stops there
  // and the second chunk is never asked for.
  script.chunks = {"HTTP/1.1 200 OK\r\n\r\n<a/>", "<never/>"};
  std::string document;
  ASSERT_TRUE(Get(document));
  EXPECT_EQ(script.polls, 1);
  EXPECT_EQ(document, "<a/>");
}

// BytesAvailable and ReadBulk may disagree about the size. The loop goes by what was really read:
// 512 announced but 300 read stops, while 700 announced and 512 read polls again.
TEST_F(UsbChannelTest, TheChunkDeliveredDecidesWhetherMoreFollows) {
  struct Case {
    const char* name;
    uint32_t announced;      // by the first BytesAvailable
    std::size_t delivered;   // by the first ReadBulk
    int polls;
    bool secondChunkRead;
  };
  const Case cases[] = {
      {"a short read of a full packet ends the answer", 512, 300, 1, false},
      {"a full packet read from a longer announcement asks for more", 700, 512, 2, true},
      {"a full packet as announced asks for more", 1024, 1024, 2, true},
      {"a short packet as announced ends the answer", 300, 300, 1, false},
  };
  // These 22 bytes count towards the delivered size, so for 300 delivered the filler is 278
  // characters.
  const std::string header = "HTTP/1.1 200 OK\r\n\r\n<a>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUsbChannel local;
    // The library's entry points are static functions that work on whatever current points to, so
    // redirecting it is enough and the library need not be registered again.
    ScriptedUsbChannel::current = &local;
    local.announced = {c.announced};
    // The second chunk is a short packet, so a case that polls again ends at its second poll. The
    // closing tag shows up in the document only if that chunk was read.
    local.chunks = {header + std::string(c.delivered - header.size(), 'x'), "</a>"};
    std::string document;
    ASSERT_TRUE(Get(document));
    EXPECT_EQ(local.polls, c.polls);
    EXPECT_EQ(document.ends_with("</a>"), c.secondChunkRead) << document.substr(document.size() - 8);
  }
  // The last local script is gone when the loop ends, so the pointer goes back to the fixture's
  // own script.
  ScriptedUsbChannel::current = &script;
}

TEST_F(UsbChannelTest, AnOversizedChunkEndsTheReadingWithWhatCameBefore) {
  // The first chunk is filled to exactly 512 bytes (22 + 490), otherwise the loop would stop
  // before it met the oversized one.
  script.chunks = {"HTTP/1.1 200 OK\r\n\r\n<a>" + std::string(512 - 22, 'x'), std::string(2049, 'y')};
  ASSERT_EQ(script.chunks.front().size(), 512u);
  std::string document;
  // The oversized chunk is logged as an error but does not fail the request: what was read before
  // it is still trimmed and returned.
  ASSERT_TRUE(Get(document));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: SendHttpViaUsb dwBytesThisTime > MAX_P_TO_H_PACKETSIZE. Error."));
  EXPECT_EQ(document.find('y'), std::string::npos);
}

TEST_F(UsbChannelTest, AnAnswerWithoutABlankLineFails) {
  // There is only one line break between the status line and the element, so no end of header can
  // be found. The channel was open by then and must still be closed once.
  script.chunks = {"HTTP/1.1 200 OK\r\n<a/>"};
  std::string document;
  EXPECT_FALSE(Get(document));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Didn't find any header info to remove"));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: USB Get_Device_Info Failed"));
  EXPECT_EQ(script.closes, 1);
  // Nothing at all within 50 ms is the same failure.
  std::string silent;
  EXPECT_FALSE(Get(silent));
}

TEST_F(UsbChannelTest, OpenRetriesTwoSecondsApart) {
  // Ten failures use up every retry, and the eleventh attempt succeeds. The clock then shows ten
  // waits of 2000 ms plus the 50 ms of the poll, 20050 ms in all.
  script.failedOpens = 10;
  script.chunks = {"HTTP/1.1 200 OK\r\n\r\n<a/>"};
  std::string document;
  ASSERT_TRUE(Get(document));
  EXPECT_EQ(script.openedPorts.size(), 11u);
  EXPECT_EQ(fake.loop.Elapsed(), 10u * 2000u + 50u);
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Couldn't OpenBulk, re-trying (9)"));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: SendHttpViaUsb OpenBulk worked on try (11)"));
}

TEST_F(UsbChannelTest, ElevenFailedOpensGiveUpWithoutClosing) {
  // One failure more than the retries can absorb: the first attempt and ten retries all fail. With
  // no channel open, nothing may be written or closed.
  script.failedOpens = 11;
  std::string document;
  EXPECT_FALSE(Get(document));
  EXPECT_EQ(script.openedPorts.size(), 11u);
  EXPECT_EQ(script.closes, 0);
  EXPECT_TRUE(script.written.empty());
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: SendHttpViaUsb Couldn't OpenBulk for USB after (10) retries"));
}

TEST_F(UsbChannelTest, PutAnnouncesTheBodyLengthWithItsOwnHeaderName) {
  // The reply to a PUT may consist of a header alone; an empty document does not make the write
  // fail.
  script.chunks = {"HTTP/1.1 200 OK\r\n\r\n"};
  std::string body = "<p>" + std::string(293, 'z') + "</p>";
  ASSERT_EQ(body.size(), 300u);
  PrinterConnection printer;
  printer.ioType = IO_USB;
  printer.port = "USB001";
  printer.ipAddress = "10.0.0.5";  // a USB printer is addressed by its port
  // The call gets its own copy, so the comparison below uses the original body whatever happens to
  // the argument.
  std::string text = body;
  ASSERT_TRUE(app.WriteXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", text));
  ASSERT_EQ(script.written.size(), 1u);
  // The length header is spelled with an underscore here, unlike the hyphen in the GET request.
  // Header and body leave in the same write.
  EXPECT_EQ(script.written[0], "PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\nCONTENT_LENGTH:300\r\nUSER-AGENT:corvane "
                               "Proxy/3.0\r\nHost: localhost\r\n\r\n" + body);
  EXPECT_THAT(script.openedPorts, ElementsAre("USB001"));
  EXPECT_TRUE(fake.http.Connects().empty());
}

TEST_F(UsbChannelTest, WriteFailureAndMissingEntryPoints) {
  // Three failures at successively earlier steps: writing, finding the entry points, loading the
  // library. All return false, so the log line is what tells them apart.
  script.writeFails = true;
  std::string document;
  EXPECT_FALSE(Get(document));
  EXPECT_EQ(script.closes, 1);
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: SendHttpViaUsb Couldn't write out request (WriteBulk for USB)"));

  // Now the library loads but offers OpenBulk alone. One missing function is enough to refuse the
  // request.
  fake.libraries.Provide(platform::kBulkChannelLibraryName,
                         {{"OpenBulk", platform::FakeLibraryLoader::FunctionSymbol(ScriptedUsbChannel::OpenBulk)}});
  EXPECT_FALSE(Get(document));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Couldn't get RIDiviRidarod API function pointer, failing"));

  fake.libraries.FailToLoad(platform::kBulkChannelLibraryName,
                            std::string(platform::kBulkChannelLibraryName) + ": cannot open shared object file");
  EXPECT_FALSE(Get(document));
  EXPECT_THAT(fake.LogLines(), Contains(std::string("DeviceInfo: Initialize - Load library failed on ") +
                                         platform::kBulkChannelLibraryName));
}

TEST(HttpTrimmingTest, HeaderAndFooter) {
  FakePlatform fake;
  CDownloaderApp app(fake.services, {"downloader"});
  app.InitInstance();
  CDeviceInfo device(app);
  struct Case {
    std::string raw, afterHeader, afterFooter;
  };
  // Removing the header leaves the line break of the blank line in front. Removing the footer cuts
  // after the last closing bracket, which drops the end marker of a chunked transfer in the first
  // row. Text without a bracket, as in the last row, becomes empty, and the call still reports
  // success.
  const Case cases[] = {
      {"H\r\n\r\n<a/>\r\n0\r\n\r\n", "\r\n<a/>\r\n0\r\n\r\n", "\r\n<a/>"},
      {"H\r\n\r\n<a/>", "\r\n<a/>", "\r\n<a/>"},
      {"H\r\n\r\nno element\r\n\r\n", "\r\nno element\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.raw;
    // Both calls edit the text in place, and the footer step works on what the header step left,
    // so a failure here ends the test.
    ASSERT_TRUE(device.RemoveHttpHeader(text));
    EXPECT_EQ(text, c.afterHeader);
    EXPECT_TRUE(device.RemoveHttpFooter(text));
    EXPECT_EQ(text, c.afterFooter);
  }
}

}  // namespace
