// The file kind: documents from files in the current folder, writes only
// logged; and the address each connection kind is reached by.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/platform/system/WatchedFifo.h"
#include "app/CDownloaderApp.h"
#include "device/CDeviceInfo.h"
#include "tests/support/platform/FakePlatform.h"
#include "xml/MediaDyn.h"

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// The file kind looks for its pages in the current folder, which belongs to the whole process. The
// fixture therefore moves into a folder of its own for each test and puts the old one back
// afterwards.
class FileChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    // The process number keeps test programs that run at the same time out of each other's folder.
    folder = fs::path(::testing::TempDir()) / ("file-channel-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The folder must exist before it can be made current. The program is initialised after the
    // move, so relative paths it may use then also lead here.
    fs::current_path(folder);
    app.InitInstance();
  }
  void TearDown() override {
    // Leaving comes before removing: some systems refuse to delete a current folder, and the next
    // test would otherwise start in one that is gone.
    fs::current_path(previous);
    fs::remove_all(folder);
  }

  // The platform is declared before the program because app is built from fake.services; members
  // are built in the order they are declared.
  FakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  fs::path previous, folder;
};

TEST_F(FileChannelTest, ReadsThePagesFileWithItsLinesRunTogether) {
  // Written as bytes: the same file on every system, a CR LF and a LF line.
  std::ofstream("MediaDyn.xml", std::ios::binary) << "<mediadyn:MediaDyn xmlns:mediadyn=\"urn:m\" xmlns:dd=\"urn:d\">\r\n"
                                   "  <dd:MediaSizeName>A4</dd:MediaSizeName>\n</mediadyn:MediaDyn>\n";
  CDeviceInfo channel(app);
  std::string document = "stale";
  // Only the last part of the path names the file; "/DevMgmt/" is dropped and the address is not
  // used. Both kinds of line end vanish while the two spaces of indent stay, and "stale" must be
  // replaced, not added to.
  ASSERT_TRUE(channel.Get_Device_Info(IO_FILE, "ignored", "/DevMgmt/MediaDyn.xml", document));
  EXPECT_EQ(document,
            "<mediadyn:MediaDyn xmlns:mediadyn=\"urn:m\" xmlns:dd=\"urn:d\">  <dd:MediaSizeName>A4</dd:MediaSizeName>"
            "</mediadyn:MediaDyn>");

  PrinterConnection printer;
  printer.ioType = IO_FILE;
  MediaDyn media;
  // The same file is now read through the program, which also parses it into the media document.
  EXPECT_TRUE(app.ReadXMLFile(printer, "/DevMgmt/MediaDyn.xml", &media));
  EXPECT_EQ(media.defaultMediaSizeName, "A4");
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- ReadXMLFile - MediaDyn.xml found and parsed"));
}

TEST_F(FileChannelTest, APageFileThatIsNoFileIsAnEmptyDocumentAndNeverWaitedOn) {
  // A folder with the name of the page can be found but not read as a file. The channel still
  // reports success, with an empty document and a log line that gives the reason.
  fs::create_directory("MediaDyn.xml");
  CDeviceInfo channel(app);
  std::string document = "stale";
  EXPECT_TRUE(channel.Get_Device_Info(IO_FILE, "", "/DevMgmt/MediaDyn.xml", document));
  EXPECT_EQ(document, "");
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: [MediaDyn.xml] is a folder, not a file"));
  // Without FIFOs on this system the test ends here, with the folder case already checked.
  if (!WatchedFifo::kAvailable) return;
  // Opening a FIFO to read normally blocks until somebody opens it to write. The channel must
  // therefore look at the kind of file first, or the program would hang on this page.
  WatchedFifo fifo(folder / "ProductStatusDyn.xml");
  ASSERT_TRUE(fifo.Made());
  document = "stale";
  EXPECT_TRUE(channel.Get_Device_Info(IO_FILE, "", "/DevMgmt/ProductStatusDyn.xml", document));
  EXPECT_EQ(document, "");
  EXPECT_THAT(fake.LogLines(),
              Contains("DeviceInfo: [ProductStatusDyn.xml] is not a regular file (a FIFO, a device or a socket)"));
  EXPECT_FALSE(fifo.Released()) << "the document was read by waiting for a writer of the FIFO";
}

TEST_F(FileChannelTest, AMissingFileIsAnEmptyDocumentAndAParseError) {
  CDeviceInfo channel(app);
  std::string document = "stale";
  // A missing file is no failure at this level: the call returns true with an empty document, and
  // only the log carries the system's error 2, no such file.
  EXPECT_TRUE(channel.Get_Device_Info(IO_FILE, "", "/DevMgmt/ProductStatusDyn.xml", document));
  EXPECT_EQ(document, "");
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfoCan't open file ProductStatusDyn.xml, error = 2\n"));

  PrinterConnection printer;
  printer.ioType = IO_FILE;
  MediaDyn media;
  // One level up the empty document does fail, because it cannot be parsed. The bare file name
  // works here as well as a full path.
  EXPECT_FALSE(app.ReadXMLFile(printer, "MediaDyn.xml", &media));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- ReadXMLFile - error parsing MediaDyn.xml"));
}

TEST_F(FileChannelTest, WritesAreOnlyLogged) {
  PrinterConnection printer;
  printer.ioType = IO_FILE;
  std::string text = "<prdcfgdyn:ProductConfigDyn/>";
  EXPECT_TRUE(app.WriteXMLFile(printer, "/DevMgmt/ProductConfigDyn.xml", text));
  // The write reports success, yet the current folder stays empty; the text can be found only in
  // the log.
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_THAT(fake.LogLines(), Contains("<prdcfgdyn:ProductConfigDyn/>"));
}

TEST_F(FileChannelTest, UnknownKindFailsToInitialise) {
  CDeviceInfo channel(app);
  std::string document;
  // Two lines are expected, one from the step that rejects the kind and one from the call that
  // gave up because of it.
  EXPECT_FALSE(channel.Get_Device_Info(IO_UNKNOWN, "", "/x", document));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Initialize - Unkown connection type"));
  EXPECT_THAT(fake.LogLines(), Contains("DeviceInfo: Get_Device_Info Failed to initialize"));
}

TEST(AddressChoiceTest, EachKindIsReachedByItsOwnAddress) {
  struct Case {
    eIoType kind;
    std::string ip, host, port, expectedHost;
  };
  // The IP address wins when both are given, and the host name is used only when it is empty. The
  // brackets of an IPv6 address are passed on as they are. "IP_1" has no influence: the connection
  // goes to port 8080 in each case.
  const Case cases[] = {
      {IO_NETWORK, "10.0.0.5", "brivora", "IP_1", "10.0.0.5"},
      {IO_NETWORK, "", "brivora", "IP_1", "brivora"},
      {IO_NETWORK, "[fd00::5]", "", "IP_1", "[fd00::5]"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    CDownloaderApp app(fake.services, {"downloader"});
    app.InitInstance();
    PrinterConnection printer;
    printer.ioType = c.kind;
    printer.ipAddress = c.ip;
    printer.hostName = c.host;
    printer.port = c.port;
    MediaDyn media;
    // No answer is scripted and the result is not looked at, since only the recorded connection
    // matters. The ASSERT on its count protects the index 0 used after it.
    app.ReadXMLFile(printer, "/DevMgmt/MediaDyn.xml", &media);
    ASSERT_EQ(fake.http.Connects().size(), 1u);
    EXPECT_EQ(fake.http.Connects()[0].host, c.expectedHost);
    EXPECT_EQ(fake.http.Connects()[0].port, 8080u);
    EXPECT_EQ(fake.http.Connects()[0].userAgent, "Downloader");
  }
  // Both empty: nothing answers, the read fails.
  FakePlatform fake;
  CDownloaderApp app(fake.services, {"downloader"});
  app.InitInstance();
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  MediaDyn media;
  EXPECT_FALSE(app.ReadXMLFile(printer, "/DevMgmt/MediaDyn.xml", &media));
  // This is the line for a page that never arrived, unlike the "error parsing" line for one that
  // arrived but could not be read.
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- ReadXMLFile - could not get MediaDyn.xml from printer"));
}

}  // namespace
