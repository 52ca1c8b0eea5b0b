// The addresses --add takes: nothing but an address or a host name reaches
// the device URI.
#include <gtest/gtest.h>

#include "setup/PrinterAddress.h"

namespace setup {
namespace {

struct AddressCase {
  std::string name;
  std::string text;
  bool taken;
  std::string host;  // as it goes into the URI
};

class PrinterAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PrinterAddressTest, TakesAddressesAndHostNamesOnly) {
  std::string problem;
  const std::optional<PrinterAddress> address = ParsePrinterAddress(GetParam().text, problem);
  ASSERT_EQ(address.has_value(), GetParam().taken) << problem;
  if (address) {
    EXPECT_EQ(address->host, GetParam().host);
  } else {
    EXPECT_NE(problem.find(GetParam().text), std::string::npos) << problem;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PrinterAddressTest,
    ::testing::Values(AddressCase{"IPv4", "192.0.2.7", true, "192.0.2.7"},
                      AddressCase{"IPv6", "fd00::7", true, "[fd00::7]"},
                      AddressCase{"IPv6InBrackets", "[fd00::7]", true, "[fd00::7]"},
                      AddressCase{"HostName", "printer-1.example", true, "printer-1.example"},
                      AddressCase{"HostNameWithTrailingDot", "printer.example.", true, "printer.example."},
                      AddressCase{"IPv6Zone", "fe80::1%eth0", false, ""},
                      AddressCase{"PortAndPath", "192.0.2.7:631/printers/x", false, ""},
                      AddressCase{"Query", "printer?waitjob=false", false, ""},
                      AddressCase{"UserPart", "user@printer", false, ""},
                      AddressCase{"Blank", "printer -E", false, ""},
                      AddressCase{"Option", "-E", false, ""},
                      AddressCase{"Quote", "printer\"", false, ""},
                      AddressCase{"LineBreak", "printer\nx", false, ""},
                      AddressCase{"ShortNumbers", "192.0.2", false, ""},
                      AddressCase{"LargeNumbers", "300.1.1.1", false, ""},
                      AddressCase{"LabelStartingWithHyphen", "-printer.example", false, ""},
                      AddressCase{"EmptyLabel", "printer..example", false, ""},
                      AddressCase{"LongLabel", std::string(64, 'a'), false, ""}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

}  // namespace
}  // namespace setup
