// The port a spooler printer gets from its CUPS queue's device URI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/spooler/QueuePort.h"
#include "platform/spooler/UsbPrinterDirectory.h"

namespace {

using platform::PortOfDeviceUri;
using platform::QueuePort;
using platform::UsbPrinterDirectory;
using Kind = QueuePort::Kind;

struct PortCase {
  const char* label;
  // A null pointer is not allowed in any of the text fields: they are made into or compared with
  // strings, and "" stands for an absent part.
  const char* uri;
  Kind kind;
  const char* name;
  const char* ipAddress;
  const char* hostName;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PortCase. Without it a failing case would be printed as raw bytes instead of its URI.
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.uri; }

class QueuePortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(QueuePortTest, FromTheDeviceUri) {
  // No USB printer is attached in this directory.
  const UsbPrinterDirectory none(std::filesystem::path(::testing::TempDir()) / "no-usb-printers-here");
  // With an empty USB directory the result rests on the URI alone, whatever printers the test
  // machine has.
  const QueuePort port = PortOfDeviceUri(GetParam().uri, none);
  EXPECT_EQ(port.kind, GetParam().kind);
  EXPECT_EQ(port.name, GetParam().name);
  EXPECT_EQ(port.ipAddress, GetParam().ipAddress);
  EXPECT_EQ(port.hostName, GetParam().hostName);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, QueuePortTest,
    ::testing::Values(
        PortCase{"SocketAddress", "socket://192.0.2.7", Kind::Network, "IP_192.0.2.7", "192.0.2.7", ""},
        PortCase{"SocketAddressPortAndQuery", "socket://127.0.0.2:9100/?contimeout=3", Kind::Network, "IP_127.0.0.2", "127.0.0.2", ""},
        PortCase{"IppAddress", "ipp://192.0.2.8/ipp/print", Kind::Network, "IP_192.0.2.8", "192.0.2.8", ""},
        PortCase{"IppsAddressAndPort", "ipps://192.0.2.9:443/ipp/print", Kind::Network, "IP_192.0.2.9", "192.0.2.9", ""},
        PortCase{"LpdAddress", "lpd://192.0.2.10/queue", Kind::Network, "IP_192.0.2.10", "192.0.2.10", ""},
        PortCase{"HttpAddressAndPort", "http://192.0.2.11:631/ipp", Kind::Network, "IP_192.0.2.11", "192.0.2.11", ""},
        PortCase{"IppIpv6Address", "ipp://[fd00::7]/ipp/print", Kind::Network, "IP_fd00::7", "[fd00::7]", ""},
        PortCase{"SocketLinkLocalIpv6WithZone", "socket://[fe80::1%25eth0]:9100", Kind::Network, "IP_fe80::1%eth0", "[fe80::1%eth0]", ""},
        PortCase{"SocketHostName", "socket://brivora.example", Kind::Network, "IP_brivora.example", "", "brivora.example"},
        PortCase{"LpdHostName", "lpd://Printer-7/queue", Kind::Network, "IP_Printer-7", "", "Printer-7"},
        // A queue of another host's print server.
        PortCase{"PrintServersPrinter", "ipp://server.example/printers/brivora", Kind::PrintServer, "", "", ""},
        PortCase{"PrintServersClass", "ipps://192.0.2.12:631/classes/office", Kind::PrintServer, "", "", ""},
        PortCase{"PrintServerOverHttp", "http://server.example:631/printers/x", Kind::PrintServer, "", "", ""},
        // The same path on a printer's own socket is only a name.
        PortCase{"SocketWithAPrintersPath", "socket://192.0.2.13/printers/x", Kind::Network, "IP_192.0.2.13", "192.0.2.13", ""},
        // USB printer devices, numbered from USB001 for lp0.
        PortCase{"UsbDeviceLp0", "usb:/dev/usb/lp0", Kind::Usb, "USB001", "", ""},
        PortCase{"FileDeviceLp1", "file:/dev/usb/lp1", Kind::Usb, "USB002", "", ""},
        PortCase{"ParallelDeviceLp15", "parallel:/dev/usb/lp15", Kind::Usb, "USB016", "", ""},
        PortCase{"FileUrlDeviceLp998", "file:///dev/usb/lp998", Kind::Usb, "USB999", "", ""},
        PortCase{"DeviceBeyondTheLastPort", "file:///dev/usb/lp999", Kind::Usb, "USB000", "", ""},
        // A usb:// printer that is not attached.
        PortCase{"UsbPrinterNotAttached", "usb://Corvane/Brivora%20500?serial=CN4B71209K", Kind::Usb, "USB000", "", ""},
        PortCase{"FileUrl", "file:///tmp/brivora.prn", Kind::File, "FILE:/tmp/brivora.prn", "", ""},
        PortCase{"FileDevNull", "file:/dev/null", Kind::File, "FILE:/dev/null", "", ""},
        PortCase{"FileOtherNameUnderDevUsb", "file:/dev/usb/printer", Kind::File, "FILE:/dev/usb/printer", "", ""},
        // No port at all.
        PortCase{"Dnssd", "dnssd://Brivora%20500._ipp._tcp.local/?uuid=1", Kind::None, "", "", ""},
        PortCase{"Serial", "serial:/dev/ttyS0?baud=9600", Kind::None, "", "", ""},
        PortCase{"ParallelPort", "parallel:/dev/lp0", Kind::None, "", "", ""},
        PortCase{"IppWithoutHost", "ipp:///ipp/print", Kind::None, "", "", ""},
        PortCase{"CupsPdf", "cups-pdf:/", Kind::None, "", "", ""},
        PortCase{"Empty", "", Kind::None, "", "", ""},
        PortCase{"NotAUri", "not a uri", Kind::None, "", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A sysfs tree with USB printers: lpN/device is the printer's interface,
// whose parent is the USB device with its serial number.
class UsbPrinterDirectoryTest : public ::testing::Test {
 protected:
  // Clears what an earlier run with the same process number may have left, then makes the class
  // folder, so that a directory without printers exists even before the first Attach.
  UsbPrinterDirectoryTest() {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "class");
  }
  ~UsbPrinterDirectoryTest() override { std::filesystem::remove_all(root_); }

  // Adds one printer as lpN. An empty usbSerial writes no serial file at all, which is how a
  // device without a serial number looks.
  void Attach(unsigned lp, const std::string& deviceId, const std::string& usbSerial = "") {
    const std::filesystem::path device = root_ / "devices" / ("1-" + std::to_string(lp));
    const std::filesystem::path interface = device / "1-1:1.0";
    // Also creates the device folder above it; both must exist before the streams below, which do
    // not create folders.
    std::filesystem::create_directories(interface);
    std::ofstream(interface / "ieee1284_id") << deviceId << "\n";
    if (!usbSerial.empty()) std::ofstream(device / "serial") << usbSerial << "\n";
    std::filesystem::create_directories(root_ / "class" / ("lp" + std::to_string(lp)));
    // The class entry reaches the interface through a link, as in sysfs, so the serial file is
    // found in the parent of the link's target and not beside the link.
    std::filesystem::create_directory_symlink(interface, root_ / "class" / ("lp" + std::to_string(lp)) / "device");
  }
  UsbPrinterDirectory Directory() const { return UsbPrinterDirectory(root_ / "class"); }

  // The process number keeps test processes that run at the same time out of each other's tree.
  const std::filesystem::path root_ =
      std::filesystem::path(::testing::TempDir()) / ("usb-printers-" + std::to_string(::getpid()));
};

TEST_F(UsbPrinterDirectoryTest, TheBackendsUriOfADeviceId) {
  // The ID is a list of KEY:value; fields. Maker and model become host and path, with the space
  // written as %20, and unrelated fields such as CMD are left out.
  EXPECT_EQ(UsbPrinterDirectory::CupsDeviceUri("MFG:Corvane;MDL:Brivora 500;CMD:PJL,PCL;SN:CN4B71209K;", ""),
            "usb://Corvane/Brivora%20500?serial=CN4B71209K");
  // The serial number of the USB device when the ID has none.
  EXPECT_EQ(UsbPrinterDirectory::CupsDeviceUri("MANUFACTURER:Corvane;MODEL:Brivora 500;", "X1"),
            "usb://Corvane/Brivora%20500?serial=X1");
  // With no serial number from either source the query part is left off entirely, not written with
  // an empty value.
  EXPECT_EQ(UsbPrinterDirectory::CupsDeviceUri("MFG:Corvane;MDL:Brivora 500;", ""), "usb://Corvane/Brivora%20500");
  // The maker's name off the model, and the backend's short maker names.
  EXPECT_EQ(UsbPrinterDirectory::CupsDeviceUri("MFG:Corvane;MDL:Corvane Brivora 500;SERN:7;", ""),
            "usb://Corvane/Brivora%20500?serial=7");
  EXPECT_EQ(UsbPrinterDirectory::CupsDeviceUri("MFG:Hewlett-Packard;MDL:LaserJet 4;", ""), "usb://HP/LaserJet%204");
  // Without a maker, the model's first word.
  EXPECT_EQ(UsbPrinterDirectory::CupsDeviceUri("MDL:Brivora 500;", ""), "usb://Brivora/Brivora%20500");
}

TEST_F(UsbPrinterDirectoryTest, FindsTheAttachedPrinterOfAUri) {
  Attach(0, "MFG:Other;MDL:Printer;SN:1;");
  Attach(2, "MFG:Corvane;MDL:Brivora 500;SN:CN4B71209K;");
  // The same model as lp2 but with its serial number only in the USB device, so the two can be
  // told apart by serial alone.
  Attach(3, "MFG:Corvane;MDL:Brivora 500;", "CN000003");
  const UsbPrinterDirectory directory = Directory();
  EXPECT_EQ(directory.FindDevice("usb://Corvane/Brivora%20500?serial=CN4B71209K"), 2u);
  // A further option after the serial number does not prevent the match.
  EXPECT_EQ(directory.FindDevice("usb://Corvane/Brivora%20500?serial=CN4B71209K&interface=1"), 2u);
  EXPECT_EQ(directory.FindDevice("usb://Corvane/Brivora%20500?serial=CN000003"), 3u);
  // Device number 0 is a valid result and differs from no result, so callers must test whether the
  // optional holds a value, not whether the number is nonzero.
  EXPECT_EQ(directory.FindDevice("usb://Other/Printer?serial=1"), 0u);
  EXPECT_FALSE(directory.FindDevice("usb://Corvane/Brivora%20500?serial=ELSEWHERE"));
  // Two printers of this model are attached, but both have a serial number, so a URI without one
  // names neither of them.
  EXPECT_FALSE(directory.FindDevice("usb://Corvane/Brivora%20500"));

  const UsbPrinterDirectory attached = Directory();
  // Shows both halves together: the URI is found as lp2, which makes the port USB003.
  EXPECT_EQ(PortOfDeviceUri("usb://Corvane/Brivora%20500?serial=CN4B71209K", attached).name, "USB003");
}

}  // namespace
