// Printer documents over real HTTP (libcurl) and over the USB stand-in
// (the channel library loaded with dlopen), against the printer simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "app/CDownloaderApp.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/loop/SystemMessageLoop.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer-sim/PrinterSimProcess.h"
#include "xml/ProductConfigDyn.h"
#include "xml/ProductStatusDyn.h"

using ::testing::HasSubstr;
using test_support::PrinterSimProcess;

namespace {

// Reads and writes printer configuration and status documents through the downloader app, using
// real sockets for HTTP and a dlopen-loaded library for USB. The fixture starts a simulator
// process for each test and points an app at it; a test then switches on a fault with Control,
// calls ReadXMLFile or WriteXMLFile, and judges the result by the return value, the parsed fields
// and the text in the fake platform's log. The USB test builds a second app on the same fake
// platform, because its library loader and message loop must be in place first.
long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // VmHWM is the peak resident size, so it never drops when memory is freed between two
    // readings. Six characters skip the label, and stol passes over the blanks and stops before
    // "kB".
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

class DeviceChannelIntegrationTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running. The ports tie in with the tests:
  // HTTP requests go to 8080, and 9101 is repeated in the USB test's endpoint.
  void SetUp() override {
    sim = std::make_unique<PrinterSimProcess>(std::vector<std::string>{
        "--state", std::string(TEST_DATA_DIR) + "/printer/ready.state", "--address", "127.0.0.2", "--http-port",
        "8080", "--raw-port", "0", "--usb-port", "9101", "--restart-seconds", "1", "--program-seconds", "1"});
    ASSERT_TRUE(sim->Ready()) << sim->Error();
    fake.services.http = &http;
    fake.services.libraries = &libraries;
    app = std::make_unique<CDownloaderApp>(fake.services, std::vector<std::string>{"downloader"});
    app->InitInstance();
    printer.ioType = IO_NETWORK;
    printer.ipAddress = "127.0.0.2";
    printer.printerName = "Brivora";
  }

  // Members are destroyed in reverse order, so the app goes before the HTTP client, the library
  // loader and the fake platform it was given pointers to, and the simulator process goes last.
  std::unique_ptr<PrinterSimProcess> sim;
  FakePlatform fake;
  platform::CurlHttpClient http;
  platform::DlopenLibraryLoader libraries;
  std::unique_ptr<CDownloaderApp> app;
  PrinterConnection printer;
};

TEST_F(DeviceChannelIntegrationTest, GetAndPutOverTheNetwork) {
  ProductConfigDyn config;
  ASSERT_TRUE(app->ReadXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", &config));
  EXPECT_EQ(config.makeAndModel, "Corvane Brivora 500 series");
  EXPECT_EQ(config.firmwareDate, "20240603");
  EXPECT_EQ(config.currentLanguage, "en");
  // The text uses the prdcfgdyn and dd prefixes without declaring them; the declarations come from
  // the root attributes of the document just read, so the read has to come first.
  std::string settings = "<prdcfgdyn:ProductConfigDyn" + config.rootAttributeText +
                         "><prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage><dd:PreferredLanguage>fr"
                         "</dd:PreferredLanguage></prdcfgdyn:ProductLanguage><prdcfgdyn:CountryAndRegionNameNoReboot>"
                         "france</prdcfgdyn:CountryAndRegionNameNoReboot></prdcfgdyn:ProductSettings>"
                         "</prdcfgdyn:ProductConfigDyn>";
  ASSERT_TRUE(app->WriteXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", settings));
  EXPECT_THAT(fake.LogText(), HasSubstr("DeviceInfo: SendHttpViaNetwork PUT complete. Response [HTTP/1.1 200"));
  // Reading into the same object replaces the "en" checked above, so "fr" can come from the
  // printer alone.
  ASSERT_TRUE(app->ReadXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", &config));
  EXPECT_EQ(config.currentLanguage, "fr");
  EXPECT_EQ(config.currentCountry, "france");
}

TEST_F(DeviceChannelIntegrationTest, ErrorPagesPercentSignsAndLongHeaders) {
  ProductStatusDyn status;
  ASSERT_TRUE(sim->Control("fault=404"));
  // The error page fails at parsing, after the exchange itself; the long headers further down fail
  // earlier, while the reply's headers are queried.
  EXPECT_FALSE(app->ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &status));
  EXPECT_THAT(fake.LogText(), HasSubstr("Downloader- ReadXMLFile - error parsing ProductStatusDyn.xml"));

  ASSERT_TRUE(sim->Control("fault=percent"));
  ProductConfigDyn config;
  ASSERT_TRUE(app->ReadXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", &config));
  // The document keeps its "%"; the log line of the document shows a word.
  EXPECT_THAT(config.makeAndModel, HasSubstr("100%"));
  EXPECT_THAT(fake.LogText(), HasSubstr("100[percent]</dd:MakeAndModel>"));

  ASSERT_TRUE(sim->Control("fault=long-headers"));
  EXPECT_FALSE(app->ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &status));
  EXPECT_THAT(fake.LogText(), HasSubstr("DeviceInfo: SendHttpViaNetwork HttpQueryInfo failed"));
}

TEST_F(DeviceChannelIntegrationTest, ASilentPrinterFailsWithinTheTwelveSecondLimit) {
  // Something takes the connection on 127.0.0.3:8080 and never answers.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(8080);
  address.sin_addr.s_addr = htonl(0x7F000003);
  // Lets bind succeed while earlier connections on this port are still in TIME_WAIT.
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // No accept follows: the kernel completes the handshake from the backlog, so the client
  // connects, sends its request and then waits for a reply. That exercises the wait for an answer,
  // not a failed connect.
  ASSERT_EQ(::listen(listener, 4), 0);
  PrinterConnection silent = printer;
  silent.ipAddress = "127.0.0.3";
  ProductStatusDyn status;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(app->ReadXMLFile(silent, "/DevMgmt/ProductStatusDyn.xml", &status));
  const auto took = std::chrono::steady_clock::now() - before;
  ::close(listener);
  // The lower bound shows that the time limit ended the call and not an early refusal; the upper
  // one leaves about four seconds of slack for a busy machine.
  EXPECT_GE(took, std::chrono::seconds(11));
  EXPECT_LT(took, std::chrono::seconds(16));
  EXPECT_THAT(fake.LogText(), HasSubstr("DeviceInfo: SendHttpViaNetwork:HttpSendRequest failed"));

  ASSERT_TRUE(sim->Control("fault=refuse"));
  EXPECT_FALSE(app->ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &status));
  EXPECT_THAT(fake.LogText(), HasSubstr("DeviceInfo: SendHttpViaNetwork:HttpSendRequest failed"));
}

TEST_F(DeviceChannelIntegrationTest, AnEndlessBodyFailsWithoutGrowingMemory) {
  ASSERT_TRUE(sim->Control("fault=endless"));
  ProductStatusDyn status;
  // Taken before the request, so memory used by starting the app doesn't count. The cap of 8388608
  // bytes is 8192 kB, and the 65536 kB allowed below leaves room for buffers and copies.
  const long before = PeakMemoryKb();
  EXPECT_FALSE(app->ReadXMLFile(printer, "/DevMgmt/ProductStatusDyn.xml", &status));
  EXPECT_THAT(fake.LogText(), HasSubstr("response larger than 8388608 bytes, refused"));
  // The body is cut at its cap: the process grows by the cap at most, not by
  // what the printer keeps sending.
  EXPECT_LT(PeakMemoryKb() - before, 64 * 1024);
}

TEST_F(DeviceChannelIntegrationTest, TheUsbChannelThroughTheLoadedLibrary) {
  ::setenv("CORVANE_USB_SIMULATOR", "127.0.0.2:9101", 1);
  // The test variant of the channel library, as the program would load it.
  fake.libraries = platform::FakeLibraryLoader();
  PrinterConnection usb;
  usb.ioType = IO_USB;
  usb.port = "USB001";
  usb.printerName = "Brivora";
  platform::DlopenLibraryLoader loader;
  std::string reason;
  // The addresses handed out by Symbol lie inside this library, so it must stay loaded while the
  // app can call them. Being declared before usbApp, it is destroyed after it.
  auto library = loader.Load(std::string(BUILD_BIN_DIR) + "/usb-sim/libcorvanepccompio.so", reason);
  ASSERT_TRUE(library) << reason;
  // The program asks for the library by name: provide the loaded one's entry points.
  platform::FakeLibraryLoader::Symbols symbols;
  // The channel waits 50 ms for the printer's answer: real time here.
  platform::SystemMessageLoop realLoop;
  fake.services.loop = &realLoop;
  for (const char* name : {"OpenBulk", "WriteBulk", "BytesAvailable", "ReadBulk", "CloseBulk"}) {
    symbols[name] = library->Symbol(name);
  }
  fake.libraries.Provide("libcorvanepccompio.so", symbols);
  fake.services.libraries = &fake.libraries;
  // Built once the services hold the real loop and the loader that knows the library by name; the
  // fixture's own app was created before either was set.
  CDownloaderApp usbApp(fake.services, {"downloader"});
  usbApp.InitInstance();

  ProductConfigDyn config;
  ASSERT_TRUE(usbApp.ReadXMLFile(usb, "/DevMgmt/ProductConfigDyn.xml", &config)) << fake.LogText();
  EXPECT_EQ(config.makeAndModel, "Corvane Brivora 500 series");
  std::string settings = "<prdcfgdyn:ProductConfigDyn" + config.rootAttributeText +
                         "><prdcfgdyn:ProductSettings><prdcfgdyn:ProductLanguage><dd:PreferredLanguage>es"
                         "</dd:PreferredLanguage></prdcfgdyn:ProductLanguage></prdcfgdyn:ProductSettings>"
                         "</prdcfgdyn:ProductConfigDyn>";
  EXPECT_TRUE(usbApp.WriteXMLFile(usb, "/DevMgmt/ProductConfigDyn.xml", settings));
  ASSERT_TRUE(usbApp.ReadXMLFile(usb, "/DevMgmt/ProductConfigDyn.xml", &config));
  EXPECT_EQ(config.currentLanguage, "es");
  ::unsetenv("CORVANE_USB_SIMULATOR");
}

}  // namespace
