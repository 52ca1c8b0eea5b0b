// Port names of the two builds of the USB channel library: the device build
// takes only a device file under /dev/usb; the simulator build takes
// HOST:PORT from the environment or the port name.
#include <gtest/gtest.h>

#include <string>

#include "libraries/corvanepccompio/device/UsbPrinterDevicePath.h"
#include "libraries/corvanepccompio/simulator/SimulatorEndpoint.h"

namespace {

using platform::usb::ChooseSimulatorEndpoint;
using platform::usb::IsUsbPrinterDevicePath;
using platform::usb::ParseSimulatorEndpoint;

// Checks by tables of accepted and refused texts how port names become device files or network
// endpoints. The device side has a yes-or-no check of a path and a translation from spooler names;
// the simulator side has a parser and a choice between two sources. The functions are called with
// plain texts, so neither a device nor a connection is needed.
TEST(UsbPrinterDevicePathTest, OnlyPlainNamesUnderDevUsb) {
  for (const char* accepted : {"/dev/usb/lp0", "/dev/usb/lp15", "/dev/usb/printer-1.2_a"}) {
    EXPECT_TRUE(IsUsbPrinterDevicePath(accepted)) << accepted;
  }
  // Beyond other directories, the list covers names that only look right: "." and "..", a second
  // slash after the prefix, a directory that merely begins with "usb", and a blank in the name.
  for (const char* refused : {"", "lp0", "USB001", "/dev/lp0", "/dev/usb/", "/dev/usb/.", "/dev/usb/..",
                              "/dev/usb/../../etc/passwd", "/dev/usb/lp0/x", "/etc/passwd", "../etc/passwd",
                              "/dev/usb//lp0", "/dev/usbx/lp0", "/dev/usb/lp 0", "127.0.0.1:9101"}) {
    EXPECT_FALSE(IsUsbPrinterDevicePath(refused)) << refused;
  }
}

TEST(UsbPrinterDevicePathTest, SpoolerPortNamesAreDevicesNumberedFromOne) {
  using platform::usb::UsbPrinterDeviceOfPort;
  // Spooler numbers start at 1 and device numbers at 0, so USB016 is lp15. A text that is already
  // a device path comes back unchanged.
  const std::pair<const char*, const char*> accepted[] = {
      {"USB001", "/dev/usb/lp0"}, {"USB002", "/dev/usb/lp1"},       {"USB016", "/dev/usb/lp15"},
      {"USB999", "/dev/usb/lp998"}, {"/dev/usb/lp3", "/dev/usb/lp3"},
  };
  for (const auto& [port, device] : accepted) EXPECT_EQ(UsbPrinterDeviceOfPort(port), device) << port;
  // Needs capital letters and exactly three digits, so USB1 and USB0001 both fail. USB000 has the
  // right form but would lead to device -1.
  for (const char* refused : {"USB000", "USB1", "USB0001", "usb001", "USB00a", "USB-01", "USB 01", "USB", "",
                              "USB001/../../etc", "/dev/usb/../lp0", "IP_10.0.0.5", "FILE:"}) {
    EXPECT_FALSE(UsbPrinterDeviceOfPort(refused)) << refused;
  }
}

struct EndpointCase {
  const char* name;
  const char* text;
  bool valid;
  const char* host;
  const char* port;
};

EndpointCase Refused(const char* name, const char* text) { return {name, text, false, "", ""}; }

class SimulatorEndpointTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(SimulatorEndpointTest, Parses) {
  const auto endpoint = ParseSimulatorEndpoint(GetParam().text);
  ASSERT_EQ(endpoint.has_value(), GetParam().valid);
  // A refusal that was expected ends here, before the missing value would be used.
  if (!endpoint) return;
  EXPECT_EQ(endpoint->host, GetParam().host);
  EXPECT_EQ(endpoint->port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Forms, SimulatorEndpointTest,
                         ::testing::Values(EndpointCase{"Ipv4Address", "127.0.0.1:9101", true, "127.0.0.1", "9101"},
                                           EndpointCase{"HostNameAndPortOne", "localhost:1", true, "localhost", "1"},
                                           EndpointCase{"BracketedIpv6Address", "[::1]:9101", true, "::1", "9101"},
                                           EndpointCase{"DottedHostNameAndHighestPort", "printer-sim.local:65535", true,
                                                        "printer-sim.local", "65535"},
                                           Refused("PortAbove65535", "localhost:65536"), Refused("PortZero", "localhost:0"),
                                           Refused("EmptyPort", "localhost:"), Refused("EmptyHost", ":9101"),
                                           Refused("NoPort", "localhost"), Refused("UnbracketedIpv6Address", "::1:9101"),
                                           Refused("BracketedIpv6WithoutPort", "[::1]"),
                                           Refused("NoColonAfterTheBracket", "[::1]9101"),
                                           Refused("EmptyBrackets", "[]:9101"), Refused("SignedPort", "host:+80"),
                                           Refused("PortWithALetter", "host:80x"), Refused("DevicePath", "/dev/usb/lp0"),
                                           Refused("SpoolerPortName", "USB001"), Refused("HostWithABlank", "bad host:80"),
                                           Refused("Empty", "")),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatorEndpointChoiceTest, EnvironmentComesBeforeThePortName) {
  EXPECT_EQ(ChooseSimulatorEndpoint("[::1]:9101", "127.0.0.1:80")->port, "9101");
  EXPECT_EQ(ChooseSimulatorEndpoint(nullptr, "127.0.0.1:80")->port, "80");
  // An empty variable counts as not set, just like a null one.
  EXPECT_EQ(ChooseSimulatorEndpoint("", "127.0.0.1:80")->port, "80");
  EXPECT_FALSE(ChooseSimulatorEndpoint(nullptr, "USB001"));
  // A variable that is set but malformed gives no endpoint, even though the port name would be
  // valid; there is no silent change to another target.
  EXPECT_FALSE(ChooseSimulatorEndpoint("not an endpoint", "127.0.0.1:80"));
}

}  // namespace
