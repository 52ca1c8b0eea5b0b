// The spooler's printer keys made from the CUPS queues, over a registry store
// that keeps what an installer recorded for the ports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/FileRegistry.h"
#include "platform/spooler/SpoolerKeysRegistry.h"
#include "platform/text/TextConversion.h"
#include "tests/support/platform/spooler/FixedPrintQueues.h"

namespace {

using platform::RegStatus;
using platform::RegValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Has no trailing backslash, unlike the two port paths below, so a printer's name is added with
// one.
const std::string kPrinters = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
const std::string kMaker = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\";
const std::string kStandard = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

class SpoolerKeysRegistryTest : public ::testing::Test {
 protected:
  SpoolerKeysRegistryTest() {
    // One queue for each way a port can come out: an address, a host name, a USB device, another
    // host's print server, and a scheme that gives no port.
    queues.SetQueues({
        {"Brivora", "Corvane Brivora 500 PCL", "socket://192.0.2.7:9100"},
        {"Brivora-Named", "Corvane Brivora 500 PCL", "ipp://brivora.example/ipp/print"},
        {"Brivora-USB", "Corvane Brivora 500 PCL", "usb:/dev/usb/lp0"},
        {"Remote", "Corvane Brivora 500 PCL", "ipp://server.example/printers/brivora"},
        {"Bluetooth", "Other", "bluetooth://00:11:22"},
    });
  }
  // Removing a file that does not exist is no error, so this also works for a test that leaves no
  // lock file.
  ~SpoolerKeysRegistryTest() override {
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + ".lock");
  }

  // The store's lines after its header.
  void Store(const std::string& lines) {
    std::ofstream(path_, std::ios::binary) << "Windows Registry Editor Version 5.00\r\n\r\n" << lines;
  }
  // The text of a value, or "<status>" when it cannot be read.
  std::string Text(const std::string& key, const std::string& name) {
    RegValue value;
    const RegStatus status = view.QueryValue(key, name, value);
    if (status != RegStatus::Ok) return "<" + std::to_string(static_cast<int>(status)) + ">";
    return platform::Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end()));
  }
  static std::string NotFound() { return "<" + std::to_string(static_cast<int>(RegStatus::NotFound)) + ">"; }

  const std::string path_ = ::testing::TempDir() + "spooler-keys-" + std::to_string(::getpid()) + ".reg";
  // The order of these members matters: the store needs path_, and the view is built over the
  // store and the queues, so it has to be made after them and destroyed before them.
  platform::FileRegistry store{path_};
  platform::FixedPrintQueues queues;
  // The USB folder does not exist, so printers attached to the test machine have no influence.
  platform::SpoolerKeysRegistry view{store, queues,
                                     platform::UsbPrinterDirectory(::testing::TempDir() + "no-usb-printers")};
};

TEST_F(SpoolerKeysRegistryTest, EveryLocalQueueIsAPrinterKey) {
  Store("");
  // Opening the printers key is what reads the queues; the value queries further down work on that
  // reading.
  ASSERT_EQ(view.OpenKey(kPrinters), RegStatus::Ok);
  std::vector<std::string> names;
  ASSERT_EQ(view.EnumSubkeys(kPrinters, names), RegStatus::Ok);
  // The queue of another host's print server is not a local printer.
  EXPECT_THAT(names, ElementsAre("Brivora", "Brivora-Named", "Brivora-USB", "Bluetooth"));
  EXPECT_EQ(Text(kPrinters + "\\Brivora", "Name"), "Brivora");
  EXPECT_EQ(Text(kPrinters + "\\Brivora", "Printer Driver"), "Corvane Brivora 500 PCL");
  EXPECT_EQ(Text(kPrinters + "\\Brivora", "Port"), "IP_192.0.2.7");
  EXPECT_EQ(Text(kPrinters + "\\brivora-usb", "PORT"), "USB001");  // names without regard to case
  // The printer is still listed and only its Port value is missing.
  EXPECT_EQ(Text(kPrinters + "\\Bluetooth", "Port"), NotFound());  // a device without a port name
  EXPECT_EQ(Text(kPrinters + "\\Remote", "Name"), NotFound());
  EXPECT_EQ(Text(kPrinters + "\\Brivora", "Location"), NotFound());
  EXPECT_EQ(view.OpenKey(kPrinters + "\\Brivora\\PrinterDriverData"), RegStatus::NotFound);
}

TEST_F(SpoolerKeysRegistryTest, AnIpPortIsTheStandardMonitorsUnlessTheMakerRecordedIt) {
  // The store's IPAddress differs from the queue's on purpose, to show which of the two wins.
  Store("[HKEY_LOCAL_MACHINE\\" + kStandard + "IP_192.0.2.7]\r\n\"HWAddress\"=\"0012A9000007\"\r\n"
        "\"IPAddress\"=\"10.9.9.9\"\r\n");
  ASSERT_EQ(view.OpenKey(kPrinters), RegStatus::Ok);
  // The port's address is the queue's; the hardware address is the store's.
  EXPECT_EQ(Text(kStandard + "IP_192.0.2.7", "IPAddress"), "192.0.2.7");
  EXPECT_EQ(Text(kStandard + "IP_192.0.2.7", "HWAddress"), "0012A9000007");
  EXPECT_EQ(Text(kStandard + "IP_192.0.2.7", "HostName"), NotFound());
  // A port appears under one monitor only. With no record under the maker's key it is the standard
  // monitor's, and the maker's path must not answer for it.
  EXPECT_EQ(Text(kMaker + "IP_192.0.2.7", "IPAddress"), NotFound());
  // For a port known by host name IPAddress exists but is empty, while a port known by address has
  // no HostName unless the store holds one.
  EXPECT_EQ(Text(kStandard + "IP_brivora.example", "IPAddress"), "");
  EXPECT_EQ(Text(kStandard + "IP_brivora.example", "HostName"), "brivora.example");
  EXPECT_EQ(view.OpenKey(kStandard + "IP_brivora.example"), RegStatus::Ok);

  // The same view sees the replaced store without the queues being read again. The record now lies
  // under the maker's key, so the port moves there and the standard path stops answering.
  Store("[HKEY_LOCAL_MACHINE\\" + kMaker + "IP_192.0.2.7]\r\n\"HWAddress\"=\"0012A9000007\"\r\n"
        "\"HostName\"=\"brivora-7\"\r\n\"IPV6AddressEx\"=\"fd00::7\"\r\n");
  EXPECT_EQ(Text(kMaker + "IP_192.0.2.7", "IPAddress"), "192.0.2.7");
  EXPECT_EQ(Text(kMaker + "IP_192.0.2.7", "HWAddress"), "0012A9000007");
  // Values that the queue does not supply come through from the store.
  EXPECT_EQ(Text(kMaker + "IP_192.0.2.7", "HostName"), "brivora-7");
  EXPECT_EQ(Text(kMaker + "IP_192.0.2.7", "IPV6AddressEx"), "fd00::7");
  EXPECT_EQ(Text(kStandard + "IP_192.0.2.7", "IPAddress"), NotFound());
  // A port of no queue is only what the store has.
  EXPECT_EQ(Text(kMaker + "IP_192.0.2.99", "IPAddress"), NotFound());
}

TEST_F(SpoolerKeysRegistryTest, TheQueuesAreReadWhenThePrintersKeyIsOpenedOrListed) {
  Store("");
  std::vector<std::string> names;
  view.OpenKey(kPrinters);
  view.EnumSubkeys(kPrinters, names);
  Text(kPrinters + "\\Brivora", "Port");
  Text(kStandard + "IP_192.0.2.7", "IPAddress");
  // One listing for the open and one for the enumeration; the two value queries add none. Code
  // that wants fresh queues has to open or list the printers key.
  EXPECT_EQ(queues.Listings(), 2);

  queues.SetQueues({{"Later", "Corvane Brivora 500 PCL", "file:/dev/null"}});
  // The view still answers from its last reading, which did not have this queue.
  EXPECT_EQ(Text(kPrinters + "\\Later", "Port"), NotFound());  // not read again yet
  ASSERT_EQ(view.EnumSubkeys(kPrinters, names), RegStatus::Ok);
  EXPECT_THAT(names, ElementsAre("Later"));
  EXPECT_EQ(Text(kPrinters + "\\Later", "Port"), "FILE:/dev/null");
}

TEST_F(SpoolerKeysRegistryTest, ASpoolerThatCannotBeAskedHasNoPrintersKey) {
  Store("");
  queues.FailListing(true);
  // Failed and not NotFound, so that a caller can tell a spooler that gives no answer from one
  // without printers.
  EXPECT_EQ(view.OpenKey(kPrinters), RegStatus::Failed);
  EXPECT_THAT(view.LastProblem(), HasSubstr("Simulated spooler failure"));
  std::vector<std::string> names;
  EXPECT_EQ(view.EnumSubkeys(kPrinters, names), RegStatus::Failed);
}

TEST_F(SpoolerKeysRegistryTest, PrinterKeysAreReadOnlyAndTheRestIsTheStores) {
  Store("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n\"Port\"=\"IP_192.0.2.7\"\r\n");
  EXPECT_EQ(view.SetString(kPrinters + "\\Brivora", "Port", "USB001"), RegStatus::AccessDenied);
  EXPECT_EQ(view.SetString(kPrinters + "\\New", "Name", "New"), RegStatus::AccessDenied);
  // Starts as true so that the check below proves that the call itself wrote false.
  bool created = true;
  // Creating a key that is already there succeeds without changing anything; only a new printer
  // key is refused.
  EXPECT_EQ(view.CreateKey(kPrinters + "\\Brivora", &created), RegStatus::Ok);
  EXPECT_FALSE(created);
  EXPECT_EQ(view.CreateKey(kPrinters + "\\New", &created), RegStatus::AccessDenied);
  // The refused write has left the queue's value as it was.
  EXPECT_EQ(Text(kPrinters + "\\Brivora", "Port"), "IP_192.0.2.7");

  EXPECT_EQ(Text("SOFTWARE\\Corvane\\corvanep", "Port"), "IP_192.0.2.7");
  // Outside the spooler's keys a write goes through and can be read back through the same view.
  EXPECT_EQ(view.SetString("SOFTWARE\\Corvane\\corvanep", "PrinterName", "Brivora"), RegStatus::Ok);
  EXPECT_EQ(Text("SOFTWARE\\Corvane\\corvanep", "PrinterName"), "Brivora");
  EXPECT_EQ(view.OpenKey("SOFTWARE\\Nothing"), RegStatus::NotFound);
}

}  // namespace
