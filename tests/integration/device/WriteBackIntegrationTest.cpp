// The language and country write-back against the printer simulator, over
// real HTTP (libcurl) and over the USB stand-in (the channel library loaded
// with dlopen): the printer's configuration document is read, the settings
// document composed from it and PUT, and what the printer made of it is read
// from the simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/platform/FakePlatform.h"
#include "app/CDownloaderApp.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/loop/SystemMessageLoop.h"
#include "tests/support/printer-sim/PrinterSimProcess.h"
#include "xml/ProductConfigDyn.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;
using test_support::PrinterSimProcess;

namespace {

// Runs one language and country change per test, over each transport, and compares what the
// program reports with what the simulator recorded. SetUp starts a simulator with the row's extra
// arguments and wires up either the HTTP client or the USB library before it creates the app. The
// test reads the configuration, lets that same object compose the settings text, and sends it. The
// simulator's record of the first PUT then shows the outcome and the document received.
constexpr char kConfigurationPage[] = "/DevMgmt/ProductConfigDyn.xml";
constexpr char kAddress[] = "127.0.0.60";
// Must agree with kAddress and with the --usb-port value passed in SetUp.
constexpr char kUsbEndpoint[] = "127.0.0.60:9101";

enum class Transport { kNetwork, kUsb };

// One scenario, independent of the transport. The accepted flag is both the result expected from
// WriteXMLFile and the choice of follow-up checks; the language is the one requested, while the
// country is "france" in every row.
struct WriteBack {
  const char* name;
  std::vector<std::string> simArguments;
  std::string language;
  bool accepted;
  std::string outcome;          // the beginning of the simulator's put_1
  std::string documentFragment; // in the document the simulator received
};

class WriteBackIntegrationTest : public ::testing::TestWithParam<std::tuple<Transport, WriteBack>> {
 protected:
  void SetUp() override {
    const auto& [transport, row] = GetParam();
    std::vector<std::string> arguments{"--state", std::string(TEST_DATA_DIR) + "/printer/ready.state", "--address",
                                       kAddress, "--http-port", "8080", "--raw-port", "0", "--usb-port", "9101",
                                       "--restart-seconds", "1", "--program-seconds", "1"};
    // The row's arguments follow the common ones, so a row states just what differs, such as
    // "--fault" "put-400".
    arguments.insert(arguments.end(), row.simArguments.begin(), row.simArguments.end());
    sim = std::make_unique<PrinterSimProcess>(arguments);
    ASSERT_TRUE(sim->Ready()) << sim->Error();
    if (transport == Transport::kNetwork) {
      fake.services.http = &http;
      printer.ioType = IO_NETWORK;
      printer.ipAddress = kAddress;
    } else {
      ::setenv("CORVANE_USB_SIMULATOR", kUsbEndpoint, 1);
      std::string reason;
      // Kept in a member, not a local, because the entry points copied below are called during the
      // test, long after SetUp has returned.
      usbLibrary = loader.Load(std::string(BUILD_BIN_DIR) + "/usb-sim/libcorvanepccompio.so", reason);
      ASSERT_TRUE(usbLibrary) << reason;
      platform::FakeLibraryLoader::Symbols symbols;
      for (const char* name : {"OpenBulk", "WriteBulk", "BytesAvailable", "ReadBulk", "CloseBulk"}) {
        symbols[name] = usbLibrary->Symbol(name);
      }
      fake.libraries.Provide("libcorvanepccompio.so", symbols);
      // The channel waits 50 ms for the printer's answer: real time here.
      fake.services.loop = &realLoop;
      printer.ioType = IO_USB;
      printer.port = "USB001";
    }
    printer.printerName = "Brivora";
    app = std::make_unique<CDownloaderApp>(fake.services, std::vector<std::string>{"downloader"});
    app->InitInstance();
  }
  // The environment belongs to the whole process, so the endpoint would otherwise carry over into
  // later tests. This also runs when SetUp fails, and does nothing if the variable was not set.
  void TearDown() override { ::unsetenv("CORVANE_USB_SIMULATOR"); }

  // A missing key gives an empty string, so if no PUT arrived the comparison with "200 applied"
  // fails with a readable message.
  std::string State(const std::string& key) const {
    const auto state = sim->State();
    const auto it = state.find(key);
    return it == state.end() ? "" : it->second;
  }

  std::unique_ptr<PrinterSimProcess> sim;
  FakePlatform fake;
  platform::CurlHttpClient http;
  platform::DlopenLibraryLoader loader;
  std::unique_ptr<platform::LoadedLibrary> usbLibrary;
  platform::SystemMessageLoop realLoop;
  std::unique_ptr<CDownloaderApp> app;
  PrinterConnection printer;
};

TEST_P(WriteBackIntegrationTest, ThePrinterTakesWhatItIsSentAndTheProgramKnowsWhetherItDid) {
  const WriteBack& row = std::get<1>(GetParam());
  ProductConfigDyn config;
  ASSERT_TRUE(app->ReadXMLFile(printer, kConfigurationPage, &config)) << fake.LogText();
  // Fills outgoingText from the configuration just read, so namespaces and features the printer
  // sent can reappear in the reply.
  config.BuildLanguageAndCountryXML(row.language, "france", ProductConfigDyn::kPreferredLanguage);
  EXPECT_EQ(app->WriteXMLFile(printer, kConfigurationPage, config.outgoingText), row.accepted) << fake.LogText();
  // Each test has its own simulator process, so the first PUT it recorded is the one sent above.
  EXPECT_THAT(State("put_1"), StartsWith(row.outcome));
  EXPECT_THAT(State("put_1_document"), HasSubstr(row.documentFragment));
  // An accepted change is confirmed by a fresh read through the program. After a refusal the
  // simulator itself is asked, and its language must still be "en".
  if (row.accepted) {
    ASSERT_TRUE(app->ReadXMLFile(printer, kConfigurationPage, &config));
    EXPECT_EQ(config.currentLanguage, row.language);
  } else {
    EXPECT_THAT(fake.LogText(), HasSubstr("PUT refused by the printer [HTTP/1.1 400 Bad Request]"));
    EXPECT_THAT(fake.LogText(), HasSubstr("Downloader- WriteXMLFile - could not write ProductConfigDyn.xml"));
    EXPECT_EQ(State("language"), "en");
  }
}

// Two transports times six rows give twelve tests. "unsupported_language" sets no fault, so the
// refusal comes from "ja" itself. The percent row expects "100%" and "/dd%20v2" back unchanged.
// Control characters must return as references: a raw carriage return would reach an XML parser as
// a line feed.
INSTANTIATE_TEST_SUITE_P(
    Printers, WriteBackIntegrationTest,
    ::testing::Combine(
        ::testing::Values(Transport::kNetwork, Transport::kUsb),
        ::testing::Values(
            WriteBack{"refused_with_400", {"--fault", "put-400"}, "fr", false, "400 refused: put-400", "fr"},
            WriteBack{"unsupported_language", {}, "ja", false, "400 refused:", "ja"},
            WriteBack{"dd_declared_on_the_children",
                      {"--fault", "child-namespaces"},
                      "fr",
                      true,
                      "200 applied",
                      "xmlns:dd=\"http://www.corvane.com/schemas/device/datatypes/2014/06/10\""},
            WriteBack{"percent_signs",
                      {"--fault", "percent-namespace", "--set", "enabled_features=wirelessDirect,100%"},
                      "fr",
                      true,
                      "200 applied: language [fr] now, country [france] now, features [wirelessDirect, 100%]",
                      "/dd%20v2\""},
            WriteBack{"control_characters",
                      {"--fault", "control-characters"},
                      "fr",
                      true,
                      "200 applied",
                      "<dd:ProductFeatures>a&#9;b&#10;c&#13;d</dd:ProductFeatures>"},
            WriteBack{"latin1_documents",
                      {"--fault", "latin1", "--set", "make_and_model=Corvane Brivora 500 s\xC3\xA9rie"},
                      "fr",
                      true,
                      "200 applied",
                      "<dd:PreferredLanguage>fr</dd:PreferredLanguage>"})),
    [](const auto& info) {
      // Gives names such as "network_percent_signs"; GoogleTest accepts letters, digits and
      // underscores here, and the prefix keeps the two runs of a row distinct.
      return std::string(std::get<0>(info.param) == Transport::kNetwork ? "network_" : "usb_") +
             std::get<1>(info.param).name;
    });

}  // namespace
