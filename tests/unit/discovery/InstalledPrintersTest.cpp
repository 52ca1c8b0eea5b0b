// The installed printers of a driver, from the spooler's and the port
// monitors' keys (in the registry store, or made from CUPS queues), and the
// existence check against the spooler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/platform/QueuesFakePlatform.h"

using ::testing::Contains;

namespace {

// The trailing separator lets a key name be appended directly; the two monitor paths below end the
// same way.
const std::string kPrinters = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
const std::string kMaker =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\";
const std::string kStandard =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

// Builds one printer's key as registry file text. The arguments go between the quotes as they are,
// without escaping. An empty port leaves the Port value out altogether, which is how a test
// describes a printer without a port.
std::string Printer(const std::string& key, const std::string& driver, const std::string& name,
                    const std::string& port) {
  std::string text = "[" + kPrinters + key + "]\r\n\"Printer Driver\"=\"" + driver + "\"\r\n\"Name\"=\"" + name + "\"\r\n";
  if (!port.empty()) text += "\"Port\"=\"" + port + "\"\r\n";
  return text;
}

// The values are complete lines, each with its own line break, so that the key of the next port
// can follow directly.
std::string Port(const std::string& monitor, const std::string& port, const std::string& values) {
  return "[" + monitor + port + "]\r\n" + values;
}

// The app is initialized while the registry store is still empty. Tests fill the store afterwards,
// which works because the search reads it when it is called. The app is built from fake.services,
// so fake has to be declared first.
class InstalledPrintersTest : public ::testing::Test {
 protected:
  InstalledPrintersTest() : app(fake.services, {"downloader"}) { app.InitInstance(); }
  FakePlatform fake;
  CDownloaderApp app;
};

TEST_F(InstalledPrintersTest, NinthSlotIsOverwrittenBeyondNinePrinters) {
  std::string store;
  // Matching and foreign printers alternate, so a foreign one that used up a slot would shift the
  // names checked below.
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    store += Printer("P" + n, "Brivora PCL", "Brivora " + n, "USB00" + n);
    store += Printer("Other" + n, "Other driver", "Other " + n, "USB1" + n);
  }
  fake.WriteRegistry(store);
  // Twelve printers match but the count stops at nine.
  EXPECT_EQ(app.GetInstalledPrinters("Brivora PCL"), 9u);
  EXPECT_EQ(app.installedDeviceCount, 9u);
  // Slots follow the order in the store. Sorted key names would put P10 right after P1 and break
  // this check.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(app.installedDevices[i].friendlyName, "Brivora " + std::to_string(i + 1));
  // The tenth, eleventh and twelfth match are each written to slot 9, one over the other, so the
  // last one remains. That slot lies outside the count, and each of the three writes logs the
  // error once.
  EXPECT_EQ(app.installedDevices[9].friendlyName, "Brivora 12");
  EXPECT_EQ(app.installedDevices[9].port, "USB0012");
  const auto lines = fake.LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Downloader- GetInstalledPrinter - Error: Maximum number of devices exceeded."),
            3);
  // A USB printer has no network address: its port name stands in for the address and the word USB
  // for the hardware address.
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinters found: InstanceID[], FriendlyName[Brivora 1] "
                                        "Port[USB001], IPAddress[USB001], MAC[USB], Hostname[]."));
}

// Eleven printers, one for each way a port leads to an address. Eight count: the one without a
// port is left out, and so is the one whose driver differs only in case.
TEST_F(InstalledPrintersTest, PortsAndTheirAddresses) {
  fake.WriteRegistry(
      Printer("A", "D", "usb", "USB003") + Printer("B", "D", "file", "FILE:") +
      Printer("C", "D", "lower", "usb004") + Printer("E", "D", "v6", "IP_v6") + Printer("F", "D", "bracketed", "IP_b") +
      Printer("G", "D", "guid", "IP_guid") + Printer("H", "D", "badguid", "IP_badguid") +
      Printer("I", "D", "standard", "IP_std") + Printer("J", "D", "noport", "") + Printer("K", "d", "case", "USB9") +
      Port(kMaker, "usb004", "\"IPAddress\"=\"10.0.0.4\"\r\n\"HWAddress\"=\"0012A9000004\"\r\n") +
      Port(kMaker, "IP_v6",
           "\"IPAddress\"=\"0.0.0.0\"\r\n\"IPV6AddressEx\"=\"fd00::5\"\r\n\"HostName\"=\"brivora\"\r\n") +
      Port(kMaker, "IP_b", "\"IPAddress\"=\"\"\r\n\"IPV6AddressEx\"=\"[fd00::6]\"\r\n") +
      Port(kMaker, "IP_guid", "\"IPAddress\"=\"10.0.0.7\"\r\n\"DeviceGUID\"=\"0012A9000007\"\r\n") +
      Port(kMaker, "IP_badguid", "\"IPAddress\"=\"10.0.0.8\"\r\n\"DeviceGUID\"=\"{0012A9000008}\"\r\n") +
      Port(kStandard, "IP_std", "\"IPAddress\"=\"10.0.0.9\"\r\n\"HostName\"=\"std-host\"\r\n"));
  ASSERT_EQ(app.GetInstalledPrinters("D"), 8u);
  struct Expected {
    std::string name, ipAddress, mac, hostname;
  };
  // In slot order. An IPv4 address that is empty or all zeros gives way to the IPv6 one, which
  // gets brackets unless it has them already. DeviceGUID serves as hardware address when HWAddress
  // is absent, but not when it is written in braces. The last row is found under the other port
  // monitor.
  const Expected expected[] = {
      {"usb", "USB003", "USB", ""},
      {"file", "FILE:", "FILE", ""},
      {"lower", "10.0.0.4", "0012A9000004", ""},  // a lower-case "usb" port is a network port
      {"v6", "[fd00::5]", "", "brivora"},
      {"bracketed", "[fd00::6]", "", ""},
      {"guid", "10.0.0.7", "0012A9000007", ""},
      {"badguid", "10.0.0.8", "", ""},
      {"standard", "10.0.0.9", "", "std-host"},
  };
  for (std::size_t i = 0; i < 8; ++i) {
    const InstalledDevice& d = app.installedDevices[i];
    EXPECT_EQ(d.friendlyName, expected[i].name);
    EXPECT_EQ(d.ipAddress, expected[i].ipAddress) << expected[i].name;
    EXPECT_EQ(d.mac, expected[i].mac) << expected[i].name;
    EXPECT_EQ(d.hostname, expected[i].hostname) << expected[i].name;
  }
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinter - Standard TCP/IP. Registry: "
                                        "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP "
                                        "Port\\Ports\\IP_std"));
  // A missing hardware address is only logged; the printers concerned still count among the eight.
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinter - Failed to get printer's MAC address. "
                                        "Discovery likely to fail."));
  // The printer without a port left its name in the slot, for the next match.
  EXPECT_EQ(app.installedDevices[8].friendlyName, "noport");
}

TEST_F(InstalledPrintersTest, NothingFoundKeepsTheCount) {
  // Two ways to find nothing: a store with another driver's printer, then an empty store. Both
  // give zero and not an error.
  fake.WriteRegistry(Printer("A", "Other", "x", "USB1"));
  EXPECT_EQ(app.GetInstalledPrinters("Brivora PCL"), 0u);
  fake.WriteRegistry("");
  EXPECT_EQ(app.GetInstalledPrinters("Brivora PCL"), 0u);
}

TEST_F(InstalledPrintersTest, EnumeratePrintersWantsTheExactName) {
  fake.spooler.SetPrinters({"Brivora", "Other"});
  EXPECT_TRUE(app.EnumeratePrinters("Brivora"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - EnumeratePrinters - Found local print server, continuing"));
  EXPECT_FALSE(app.EnumeratePrinters("brivora"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - EnumeratePrinters - Printer not found, or Non-local print "
                                        "server, no action will be taken"));
  fake.spooler.FailAt(platform::RecordingSpooler::Step::EnumeratePrinters);
  EXPECT_FALSE(app.EnumeratePrinters("Brivora"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - EnumeratePrinters - could not enumerate printers, no action "
                                        "will be taken"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - EnumeratePrinters - spooler says 1030 (Simulated spooler failure)"));
}

}  // namespace

#if !defined(_WIN32)
namespace {

// The same search when the spooler's printers are CUPS queues (Linux only:
// on Windows the keys above are the spooler's own).
class InstalledQueuesTest : public ::testing::Test {
 protected:
  InstalledQueuesTest() : app(fake.services, {"downloader"}) { app.InitInstance(); }
  // Here the spooler's printers are made from queues, while the port monitors' keys still come
  // from the registry store, so both sources can be combined in one test.
  QueuesFakePlatform fake;
  CDownloaderApp app;
};

TEST_F(InstalledQueuesTest, QueuesOfTheDriverWithTheirPorts) {
  // These keys hold no IP address, because that comes from the queue's URI. They add the hardware
  // address and host name, and are found through the port name derived from the same URI.
  fake.WriteRegistry(Port(kMaker, "IP_10.0.0.4", "\"HWAddress\"=\"0012A9000004\"\r\n\"HostName\"=\"brivora-4\"\r\n") +
                     Port(kStandard, "IP_10.0.0.9", "\"HWAddress\"=\"0012A9000009\"\r\n") +
                     Port(kMaker, "IP_fd00::6", "\"DeviceGUID\"=\"0012A9000006\"\r\n"));
  // Six of the nine queues count. The queue on another print server and the serial one give no
  // usable port, and the last one has a driver name in the wrong case.
  fake.queues.SetQueues({
      {"maker", "D", "socket://10.0.0.4:9100"},
      {"standard", "D", "lpd://10.0.0.9/queue"},
      {"v6", "D", "ipp://[fd00::6]/ipp/print"},
      {"named", "D", "ipp://brivora.example:631/ipp/print"},
      {"usb", "D", "usb:/dev/usb/lp2"},
      {"file", "D", "file:///tmp/out.prn"},
      {"server", "D", "ipp://server.example/printers/brivora"},
      {"serial", "D", "serial:/dev/ttyS0"},
      {"other", "d", "socket://10.0.0.10"},
  });
  ASSERT_EQ(app.GetInstalledPrinters("D"), 6u);
  struct Expected {
    std::string name, port, ipAddress, mac, hostname;
  };
  // A network port is named IP_ plus the host, without port number, path or brackets; an IPv6
  // address gets its brackets back in the address field. A host given by name leaves the address
  // empty and fills the host name. USB ports count from one while devices count from zero, so lp2
  // becomes USB003.
  const Expected expected[] = {
      {"maker", "IP_10.0.0.4", "10.0.0.4", "0012A9000004", "brivora-4"},
      {"standard", "IP_10.0.0.9", "10.0.0.9", "0012A9000009", ""},
      {"v6", "IP_fd00::6", "[fd00::6]", "0012A9000006", ""},
      {"named", "IP_brivora.example", "", "", "brivora.example"},
      {"usb", "USB003", "USB003", "USB", ""},
      {"file", "FILE:/tmp/out.prn", "FILE:/tmp/out.prn", "FILE", ""},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const InstalledDevice& d = app.installedDevices[i];
    EXPECT_EQ(d.friendlyName, expected[i].name);
    EXPECT_EQ(d.port, expected[i].port) << expected[i].name;
    EXPECT_EQ(d.ipAddress, expected[i].ipAddress) << expected[i].name;
    EXPECT_EQ(d.mac, expected[i].mac) << expected[i].name;
    EXPECT_EQ(d.hostname, expected[i].hostname) << expected[i].name;
  }
  // The queue without a port left its name in the next slot.
  EXPECT_EQ(app.installedDevices[6].friendlyName, "serial");
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinters found: InstanceID[], FriendlyName[maker] "
                                        "Port[IP_10.0.0.4], IPAddress[10.0.0.4], MAC[0012A9000004], "
                                        "Hostname[brivora-4]."));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinter - Standard TCP/IP. Registry: "
                                        "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP "
                                        "Port\\Ports\\IP_10.0.0.9"));
}

TEST_F(InstalledQueuesTest, TwelveQueuesOverwriteTheLastSlot) {
  std::vector<platform::PrintQueue> queues;
  // The device numbers start at 1 here, but only the queue names matter for the slots.
  for (int i = 1; i <= 12; ++i) queues.push_back({"Q" + std::to_string(i), "D", "usb:/dev/usb/lp" + std::to_string(i)});
  fake.queues.SetQueues(queues);
  EXPECT_EQ(app.GetInstalledPrinters("D"), 9u);
  // Same limit as with registry keys: slot 8 keeps the ninth queue, slot 9 takes the last three in
  // turn, and the error is logged 12 - 9 = 3 times.
  EXPECT_EQ(app.installedDevices[8].friendlyName, "Q9");
  EXPECT_EQ(app.installedDevices[9].friendlyName, "Q12");
  const auto lines = fake.LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Downloader- GetInstalledPrinter - Error: Maximum number of devices exceeded."),
            3);
}

TEST_F(InstalledQueuesTest, ASpoolerThatCannotBeAskedFindsNothing) {
  fake.queues.SetQueues({{"Brivora", "D", "socket://10.0.0.4"}});
  fake.queues.FailListing(true);
  EXPECT_EQ(app.GetInstalledPrinters("D"), 0u);
  // Why, in the spooler's words.
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- GetInstalledPrinters - the spooler's printers cannot be read: [The "
                                        "print spooler cannot be asked for its printers: Simulated spooler failure]"));
}

}  // namespace
#endif
