// The changes of the store that record a printer or remove the record.
#include <gtest/gtest.h>

#include "setup/InstallerRecord.h"

namespace setup {
namespace {

constexpr const char* kProgramKey = "SOFTWARE\\Corvane\\corvanep";
constexpr const char* kPortKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\IP_printer.example";

std::string Text(const std::vector<platform::RegChange>& changes) {
  std::string text;
  for (const platform::RegChange& change : changes) {
    text += change.keyPath + " " + change.name + (change.text ? "=" + *change.text : " removed") + "\n";
  }
  return text;
}

TEST(InstallerRecordTest, NetworkPrinterByHostName) {
  InstallerValues values;
  values.port = "IP_printer.example";
  values.printerName = "Brivora";
  values.hostName = "printer.example";
  values.hardwareAddress = "0012A9B3C4D5";
  EXPECT_EQ(Text(RecordChanges(values)), std::string(kProgramKey) + " Port=IP_printer.example\n" + kProgramKey +
                                             " PrinterName=Brivora\n" + kProgramKey + " ConnectionType=network\n" +
                                             kProgramKey + " IPAddress removed\n" + kProgramKey +
                                             " Hostname=printer.example\n" + kProgramKey +
                                             " MACAddress=0012A9B3C4D5\n" + kPortKey + " HWAddress=0012A9B3C4D5\n" +
                                             kPortKey + " HostName=printer.example\n");
}

TEST(InstallerRecordTest, UsbPrinterDropsTheNetworkValues) {
  InstallerValues values;
  values.connection = InstallerValues::Connection::Usb;
  values.port = "USB001";
  values.printerName = "Attached";
  EXPECT_EQ(Text(RecordChanges(values)), std::string(kProgramKey) + " Port=USB001\n" + kProgramKey +
                                             " PrinterName=Attached\n" + kProgramKey + " ConnectionType=direct\n" +
                                             kProgramKey + " IPAddress removed\n" + kProgramKey +
                                             " Hostname removed\n" + kProgramKey + " MACAddress removed\n");
}

TEST(InstallerRecordTest, RemovalTakesTheInstallersValuesOnly) {
  std::string expected;
  for (const char* name : {"Port", "PrinterName", "ConnectionType", "IPAddress", "Hostname", "MACAddress"}) {
    expected += std::string(kProgramKey) + " " + name + " removed\n";
  }
  EXPECT_EQ(Text(RemovalChanges()), expected);
}

}  // namespace
}  // namespace setup
