// The installer's values read into the printer record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Key header that the tests put in front of their value lines; it ends with a line break so that
// values can be appended directly.
const char kKey[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n";

// The fixture writes registry text to the fake store and lets the application read it into a
// PrinterConnection. The tests then look at three things: the returned flag, the fields that were
// or were not touched, and the log, which often is the only sign of which value stopped the read.
class RegistryConfigurationTest : public ::testing::Test {
 protected:
  RegistryConfigurationTest() : app(fake.services, {"downloader"}) { app.InitInstance(); }

  // Replaces the whole store on each call, so nothing remains from an earlier one. The connection
  // is filled in place and keeps whatever the read does not set. The location is independent of
  // the key written here, which lets a test make the two differ.
  bool Read(const std::string& values, PrinterConnection& connection,
            const std::string& location = "SOFTWARE\\Corvane\\corvanep") {
    fake.WriteRegistry(kKey + values);
    return app.ReadRegistryEntries(location, connection);
  }

  FakePlatform fake;
  CDownloaderApp app;
};

// The word is compared without regard to case but otherwise exactly: a leading space makes "
// network" unknown. USB printers are stored as "Direct", so "usb" is unknown as well, and an
// unknown word leaves the type at IO_UNKNOWN.
TEST_F(RegistryConfigurationTest, ConnectionWords) {
  struct Case {
    std::string word;
    bool ok;
    eIoType type;
  };
  const Case cases[] = {
      {"Network", true, IO_NETWORK}, {"NETWORK", true, IO_NETWORK}, {"network", true, IO_NETWORK},
      {"Direct", true, IO_USB},      {"FILE", true, IO_FILE},       {" network", false, IO_UNKNOWN},
      {"usb", false, IO_UNKNOWN},
  };
  for (const Case& c : cases) {
    PrinterConnection connection;
    // The hardware address is supplied in every case because a network entry without one fails
    // too, which would hide the verdict on the word.
    EXPECT_EQ(Read("\"Port\"=\"USB001\"\r\n\"PrinterName\"=\"Brivora\"\r\n\"ConnectionType\"=\"" + c.word +
                       "\"\r\n\"MACAddress\"=\"0012A9B3C4D5\"\r\n",
                   connection),
              c.ok)
        << c.word;
    EXPECT_EQ(connection.ioType, c.type) << c.word;
  }
  // Of the two spaces before the word, one belongs to the message and one to the value.
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadRegistryEntries - Unknown connection type  network "));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadRegistryEntries - ConnectionType [network] "));
}

// The record is filled beforehand to show that a USB read leaves the network fields as they were.
// A caller that reuses a record therefore keeps its old address, host name and hardware address.
TEST_F(RegistryConfigurationTest, UsbConfigurationLeavesTheNetworkFieldsAlone) {
  PrinterConnection connection;
  connection.ipAddress = "10.0.0.9";
  connection.hostName = "old-host";
  connection.macAddress = "AABBCCDDEEFF";
  ASSERT_TRUE(Read("\"Port\"=\"USB001\"\r\n\"PrinterName\"=\"Brivora\"\r\n\"ConnectionType\"=\"direct\"\r\n",
                   connection));
  EXPECT_EQ(connection.ioType, IO_USB);
  EXPECT_EQ(connection.port, "USB001");
  EXPECT_EQ(connection.printerName, "Brivora");
  EXPECT_EQ(connection.ipAddress, "10.0.0.9");
  EXPECT_EQ(connection.hostName, "old-host");
  EXPECT_EQ(connection.macAddress, "AABBCCDDEEFF");
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadRegistryEntries -  Port [USB001] "));
  // The address is not even asked for, so the old value survives because nothing is read, not
  // because a read failed.
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("GetRegistryString [SOFTWARE\\Corvane\\corvanep]:[IPAddress]"))));
}

// For a network printer only the hardware address is required. A missing address or host name is
// logged and left empty, and the read still succeeds.
TEST_F(RegistryConfigurationTest, NetworkValues) {
  const std::string base = "\"Port\"=\"IP_10.0.0.5\"\r\n\"PrinterName\"=\"Brivora\"\r\n\"ConnectionType\"=\"network\"\r\n";
  PrinterConnection onlyMac;
  ASSERT_TRUE(Read(base + "\"MACAddress\"=\"0012A9B3C4D5\"\r\n", onlyMac));
  EXPECT_EQ(onlyMac.ipAddress, "");
  EXPECT_EQ(onlyMac.hostName, "");
  EXPECT_EQ(onlyMac.macAddress, "0012A9B3C4D5");
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - ReadRegistryEntries - Networked, but could not retrieve IP address."));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadRegistryEntries - networked, IPAddress [], HostName []"));

  PrinterConnection noMac;
  // The read fails at the last value, after the address and host name were stored. False therefore
  // does not mean that the record is unchanged.
  EXPECT_FALSE(Read(base + "\"IPAddress\"=\"10.0.0.5\"\r\n\"Hostname\"=\"brivora.local\"\r\n", noMac));
  EXPECT_EQ(noMac.ipAddress, "10.0.0.5");
  EXPECT_EQ(noMac.hostName, "brivora.local");
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - ReadRegistryEntries - Networked, but could not retrieve MAC address."));
}

TEST_F(RegistryConfigurationTest, ValuesOfOtherTypesOrEmptyCountAsMissing) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"Port\"=hex(2):55,00,53,00,42,00,00,00\r\n", "could not retrieve installed port name"},
      {"\"Port\"=dword:00000001\r\n", "could not retrieve installed port name"},
      {"\"Port\"=\"\"\r\n", "could not retrieve installed port name"},
      {"\"Port\"=\"USB001\"\r\n\"PrinterName\"=hex(2):41,00,00,00\r\n", "could not retrieve installed printer name"},
      {"\"Port\"=\"USB001\"\r\n\"PrinterName\"=\"B\"\r\n", "could not retrieve Connection Type"},
  };
  for (const auto& [values, line] : cases) {
    PrinterConnection connection;
    EXPECT_FALSE(Read(values, connection)) << values;
    // The last log line is checked, which shows that the read stops at the first missing value and
    // goes on to no other.
    EXPECT_THAT(fake.LogLines().back(), HasSubstr(line)) << values;
  }
}

// The values are written under the usual key while another location is passed in, and they are
// still found. The argument appears in the log but does not choose the key.
TEST_F(RegistryConfigurationTest, LocationOnlyChangesTheLog) {
  PrinterConnection connection;
  ASSERT_TRUE(Read("\"Port\"=\"USB001\"\r\n\"PrinterName\"=\"Brivora\"\r\n\"ConnectionType\"=\"direct\"\r\n",
                   connection, "SOFTWARE\\Elsewhere"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader: GetRegistryString [SOFTWARE\\Elsewhere]:[Port]"));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader: GetRegistryString location [SOFTWARE\\Corvane\\corvanep]"));
  EXPECT_THAT(fake.LogLines(), Contains("GetRegistryString returned [USB001]"));
}

// Reading creates the key as a side effect even though it returns false; the key can be opened
// afterwards.
TEST_F(RegistryConfigurationTest, AMissingKeyIsCreatedAndTheReadFails) {
  fake.WriteRegistry("");
  PrinterConnection connection;
  EXPECT_FALSE(app.ReadRegistryEntries("SOFTWARE\\Corvane\\corvanep", connection));
  EXPECT_EQ(fake.registry.OpenKey("SOFTWARE\\Corvane\\corvanep"), platform::RegStatus::Ok);
}

TEST_F(RegistryConfigurationTest, ABrokenStoreIsReportedAndLeftAlone) {
  // The closing quote is missing. The explicit std::string is needed because two character arrays
  // cannot be joined with +.
  fake.WriteRegistry(std::string(kKey) + "\"Port\"=\"unterminated\r\n");
  const std::string before = ReadFileText(fake.registryPath);
  PrinterConnection connection;
  EXPECT_FALSE(app.ReadRegistryEntries("SOFTWARE\\Corvane\\corvanep", connection));
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr("CVORegistry() Constructor: Unable to create subkey: ")));
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(".reg line 4: unterminated string")));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - ReadRegistryEntries - could not retrieve installed port name"));
  // The store could not be parsed, so creating the missing key must not write a new file over it;
  // the text has to be identical afterwards.
  EXPECT_EQ(ReadFileText(fake.registryPath), before);
}

// Reading a network entry also starts networking. No hardware address is given here, which alone
// would return false, so the message box and the log line are what prove the cause.
TEST_F(RegistryConfigurationTest, NetworkStartFailureShowsItsWarning) {
  fake.system.networkingStarts = false;
  PrinterConnection connection;
  EXPECT_FALSE(Read("\"Port\"=\"P\"\r\n\"PrinterName\"=\"B\"\r\n\"ConnectionType\"=\"network\"\r\n", connection));
  ASSERT_EQ(fake.ui.boxes.size(), 1u);
  EXPECT_EQ(fake.ui.boxes[0].text, "Windows sockets initialization failed.");
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
  EXPECT_EQ(fake.ui.boxes[0].icon, platform::MessageBoxIcon::Warning);
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadRegistryEntries - Sockets Init Failed"));
}

// A value of 254 characters is returned whole, one of 255 is refused and not cut short.
TEST_F(RegistryConfigurationTest, QueryRegistryStringLimitAndMissingValues) {
  fake.WriteRegistry(std::string(kKey) + "\"Short\"=\"" + std::string(254, 'a') + "\"\r\n\"Long\"=\"" +
                     std::string(255, 'b') + "\"\r\n");
  std::string text = "unchanged";
  EXPECT_TRUE(app.QueryRegistryString("SOFTWARE\\Corvane\\corvanep", "Short", text));
  EXPECT_EQ(text.size(), 254u);
  // Reset because the successful query has overwritten it. The three failing queries that follow
  // share the one check that a failure leaves the caller's string alone.
  text = "unchanged";
  EXPECT_FALSE(app.QueryRegistryString("SOFTWARE\\Corvane\\corvanep", "Long", text));
  EXPECT_FALSE(app.QueryRegistryString("SOFTWARE\\Corvane\\corvanep", "Missing", text));
  EXPECT_FALSE(app.QueryRegistryString("SOFTWARE\\Nowhere", "Short", text));
  EXPECT_EQ(text, "unchanged");
  // A read-only query never creates the key.
  EXPECT_EQ(fake.registry.OpenKey("SOFTWARE\\Nowhere"), platform::RegStatus::NotFound);
}

}  // namespace
