// What the channel makes of the printer's answers, over the network (the
// scripted HTTP client) and over USB (the scripted channel library): a
// settings write counts only when the printer took it, and a fetched
// document is handed on as the printer wrote it, read in the encoding it
// names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/platform/FakePlatform.h"
#include "tests/support/platform/usb/ScriptedUsbChannel.h"
#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "xml/ProductConfigDyn.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr char kConfigurationPage[] = "/DevMgmt/ProductConfigDyn.xml";

enum class Transport { kNetwork, kUsb };

// The program on the test platform with a printer on one transport.
class PrinterOn {
 public:
  // The channel library is put in place before InitInstance, so it is already there whenever the
  // program looks for it. This is done for both transports; only the connection data differ, an IP
  // address for the network and a port name for USB.
  explicit PrinterOn(Transport transport) : transport_(transport) {
    usb_.Provide(fake.libraries);
    app.InitInstance();
    printer.printerName = "Brivora";
    if (transport == Transport::kNetwork) {
      printer.ioType = IO_NETWORK;
      printer.ipAddress = "10.0.0.5";
    } else {
      printer.ioType = IO_USB;
      printer.port = "USB001";
    }
  }

  // The printer's next answer: status line, headers and body.
  void Answers(const std::string& statusLine, const std::string& headers, const std::string& body) {
    // The network client takes headers and body apart, while USB delivers the whole answer as raw
    // text in one chunk. Headers passed in must be empty or end in a line break, because the one
    // added after them forms the blank line before the body.
    if (transport_ == Transport::kNetwork) {
      platform::HttpResponse response;
      response.rawHeaders = statusLine + "\r\n" + headers + "\r\n";
      response.body = body;
      fake.http.Answer(std::move(response));
    } else {
      // The assignment replaces what was there, so on USB only the latest answer is held. The line
      // break after the body belongs to the transport and must not show up in the document.
      usb_.chunks = {statusLine + "\r\n" + headers + "\r\n" + body + "\r\n"};
    }
  }

  const char* Channel() const { return transport_ == Transport::kNetwork ? "Network" : "USB"; }
  // The text stops at the open bracket; the test adds the status line and the closing bracket.
  const char* RefusalLine() const {
    return transport_ == Transport::kNetwork ? "DeviceInfo: SendHttpViaNetwork PUT refused by the printer ["
                                             : "DeviceInfo: SendHttpViaUsb PUT refused by the printer [";
  }

  // The platform comes first because the program below is built from its services.
  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  PrinterConnection printer;

 private:
  Transport transport_;
  ScriptedUsbChannel usb_;
};

std::string TransportName(Transport transport) { return transport == Transport::kNetwork ? "network" : "usb"; }

// ---- The settings write: only a 2xx answer is the printer's acceptance.

struct PutAnswer {
  const char* name;
  std::string statusLine;
  bool accepted;
};

// The fixture holds no state: each test builds its own PrinterOn from the transport and the answer
// in its parameter.
class PutAcceptanceTest : public ::testing::TestWithParam<std::tuple<Transport, PutAnswer>> {};

TEST_P(PutAcceptanceTest, OnlyA2xxAnswerIsAcceptance) {
  const auto& [transport, answer] = GetParam();
  PrinterOn on(transport);
  // A refusal comes with an HTML page, as a printer might send it, and an acceptance with an empty
  // body. The decision must rest on the status line alone.
  on.Answers(answer.statusLine, "Content-Type: text/html\r\n",
             answer.accepted ? "" : "<html><body>language is not supported</body></html>");
  std::string text = "<prdcfgdyn:ProductConfigDyn/>";
  EXPECT_EQ(on.app.WriteXMLFile(on.printer, kConfigurationPage, text), answer.accepted);
  const auto lines = on.fake.LogLines();
  const std::string refusal = on.RefusalLine() + answer.statusLine + "]";
  const std::string failed = std::string("DeviceInfo: ") + on.Channel() + " Set_Device_Info Failed";
  if (answer.accepted) {
    EXPECT_THAT(lines, Not(Contains(HasSubstr("refused by the printer"))));
    EXPECT_THAT(lines, Not(Contains(failed)));
  } else {
    // A refused write leaves three lines: the channel's with the status line as received, the
    // channel's general failure, and that of WriteXMLFile, which names the page.
    EXPECT_THAT(lines, Contains(refusal));
    EXPECT_THAT(lines, Contains(failed));
    EXPECT_THAT(lines, Contains("Downloader- WriteXMLFile - could not write ProductConfigDyn.xml to printer"));
  }
}

// A GET keeps taking any answer: an error page is a document that then does
// not parse.
TEST_P(PutAcceptanceTest, AGetTakesTheAnswerWhateverItsStatus) {
  const auto& [transport, answer] = GetParam();
  PrinterOn on(transport);
  on.Answers(answer.statusLine, "Content-Type: text/xml\r\n", "<page/>");
  CDeviceInfo channel(on.app);
  std::string document;
  // The channel takes a single address argument, which is the IP address on the network and the
  // port name on USB.
  const std::string host = transport == Transport::kNetwork ? on.printer.ipAddress : on.printer.port;
  ASSERT_TRUE(channel.Get_Device_Info(on.printer.ioType, host, kConfigurationPage, document));
  // The body arrives without the line break that follows it on USB, so both transports yield the
  // same text.
  EXPECT_EQ(document, "<page/>");
}

// Two transports times eleven answers give 22 runs of each test above. "2000 OK" begins like a
// success but has one digit too many, and "200 OK" lacks the HTTP version; both are refused, so a
// search for a leading 2 or for "200" would not do. HTTP/1.0 is as good as 1.1.
INSTANTIATE_TEST_SUITE_P(
    Answers, PutAcceptanceTest,
    ::testing::Combine(::testing::Values(Transport::kNetwork, Transport::kUsb),
                       ::testing::Values(PutAnswer{"ok", "HTTP/1.1 200 OK", true},
                                         PutAnswer{"no_content", "HTTP/1.1 204 No Content", true},
                                         PutAnswer{"http10_accepted", "HTTP/1.0 202 Accepted", true},
                                         PutAnswer{"bad_request", "HTTP/1.1 400 Bad Request", false},
                                         PutAnswer{"unauthorized", "HTTP/1.1 401 Unauthorized", false},
                                         PutAnswer{"not_found", "HTTP/1.1 404 Not Found", false},
                                         PutAnswer{"server_error", "HTTP/1.1 500 Internal Server Error", false},
                                         PutAnswer{"redirect", "HTTP/1.1 302 Found", false},
                                         PutAnswer{"informational_only", "HTTP/1.1 100 Continue", false},
                                         PutAnswer{"four_digits", "HTTP/1.1 2000 OK", false},
                                         PutAnswer{"no_status_line", "200 OK", false})),
    [](const auto& info) {
      // This gives names such as usb_no_content. A test name may hold only letters, digits and
      // underscores and must be unique in its suite, which is why the answers are named without
      // spaces or hyphens.
      return TransportName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// ---- The fetched document: as the printer wrote it, in its own encoding.

struct FetchedDocument {
  // The name becomes part of the test's name, so the same limits on its characters apply.
  const char* name;
  std::string body;           // the bytes the printer sends
  std::string makeAndModel;   // what the configuration document then holds
  std::string loggedFragment; // in the log line of the document
  // Over USB, when it differs: that channel logs the answer as it came.
  std::string usbLoggedFragment = "";
};

// The value is put in byte for byte, so it must already be in the encoding that the declaration
// names. Nothing is escaped: a "<" or "&" in it would break the document.
std::string Configuration(const std::string& declaration, const std::string& makeAndModel) {
  return declaration +
         "<prdcfgdyn:ProductConfigDyn xmlns:prdcfgdyn=\"urn:p\" xmlns:dd=\"urn:d\"><prdcfgdyn:ProductInformation>"
         "<dd:MakeAndModel>" +
         makeAndModel + "</dd:MakeAndModel></prdcfgdyn:ProductInformation></prdcfgdyn:ProductConfigDyn>";
}

class FetchedDocumentTest : public ::testing::TestWithParam<std::tuple<Transport, FetchedDocument>> {};

TEST_P(FetchedDocumentTest, IsHandedOnAsThePrinterWroteIt) {
  const auto& [transport, fetched] = GetParam();
  PrinterOn on(transport);
  on.Answers("HTTP/1.1 200 OK", "Content-Type: text/xml\r\n", fetched.body);
  ProductConfigDyn config;
  // The log is printed when the read fails, since the result alone does not say whether fetching
  // or parsing went wrong.
  ASSERT_TRUE(on.app.ReadXMLFile(on.printer, kConfigurationPage, &config)) << on.fake.LogText();
  EXPECT_EQ(config.makeAndModel, fetched.makeAndModel);
  // An empty USB fragment stands for no difference, in which case both transports must log the
  // same text.
  const bool usbOwn = transport == Transport::kUsb && !fetched.usbLoggedFragment.empty();
  EXPECT_THAT(on.fake.LogText(), HasSubstr(usbOwn ? fetched.usbLoggedFragment : fetched.loggedFragment));
}

// The byte E9 in ISO-8859-1 and 80 in windows-1252 must come out as the UTF-8 sequences C3 A9 and
// E2 82 AC, the euro sign. In ISO-8859-1 the byte 80 is a control character, so the two encodings
// cannot be treated as one. The latin1 case also expects a declaration that names UTF-8 in the
// log, so that it matches the converted text. A document without a declaration is read as UTF-8,
// the default of XML.
INSTANTIATE_TEST_SUITE_P(
    Documents, FetchedDocumentTest,
    ::testing::Combine(
        ::testing::Values(Transport::kNetwork, Transport::kUsb),
        ::testing::Values(
            // A "%" stays in the document; only the log line shows it as a word.
            FetchedDocument{"percent_signs", Configuration("", "Brivora 100% of 5%"), "Brivora 100% of 5%",
                            "<dd:MakeAndModel>Brivora 100[percent] of 5[percent]</dd:MakeAndModel>",
                            "<dd:MakeAndModel>Brivora 100% of 5%</dd:MakeAndModel>"},
            FetchedDocument{"latin1", Configuration("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Brivora s\xE9rie"),
                            "Brivora s\xC3\xA9rie", "encoding=\"UTF-8\"?>"},
            FetchedDocument{"cp1252", Configuration("<?xml version='1.0' encoding='windows-1252'?>", "Brivora \x80"),
                            "Brivora \xE2\x82\xAC", "<dd:MakeAndModel>Brivora \xE2\x82\xAC</dd:MakeAndModel>"},
            FetchedDocument{"utf8_declared", Configuration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "Brivora s\xC3\xA9rie"),
                            "Brivora s\xC3\xA9rie", "<dd:MakeAndModel>Brivora s\xC3\xA9rie</dd:MakeAndModel>"},
            FetchedDocument{"undeclared", Configuration("", "Brivora s\xC3\xA9rie"), "Brivora s\xC3\xA9rie",
                            "<dd:MakeAndModel>Brivora s\xC3\xA9rie</dd:MakeAndModel>"})),
    [](const auto& info) {
      return TransportName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

TEST(FetchedDocumentEncodingTest, AnEncodingThatCannotBeFollowedIsSaidInTheLog) {
  PrinterOn on(Transport::kNetwork);
  // The declaration names an encoding that does not exist, while the text itself is plain ASCII.
  // The empty headers leave just the status line and the blank line.
  on.Answers("HTTP/1.1 200 OK", "", Configuration("<?xml version=\"1.0\" encoding=\"x-no-such-code\"?>", "Brivora"));
  ProductConfigDyn config;
  // The result is not looked at: the test asks only that the log gives notice, whether or not the
  // document could still be read.
  on.app.ReadXMLFile(on.printer, kConfigurationPage, &config);
  EXPECT_THAT(on.fake.LogText(), HasSubstr("DeviceInfo: the document's own encoding cannot be followed ("));
}

}  // namespace
