#pragma once
// The address given to --add, checked strictly before it goes into a
// device URI: a numeric IPv4 address, an IPv6 address (in brackets or not,
// without a zone), or a host name of letters, digits, hyphens and dots.
// Nothing else (no '/', '?', '@', ':', blanks, quotes ...) can reach the URI.
#include <optional>
#include <string>

namespace setup {

struct PrinterAddress {
  std::string host;     // as it goes into a URI: "192.0.2.7", "[fd00::7]", "printer.example"
  bool numeric = false;
};

// Empty with the reason when the text is not an address.
std::optional<PrinterAddress> ParsePrinterAddress(const std::string& text, std::string& problem);

}  // namespace setup
