/*
 * Sorts a text into IPv4 address, IPv6 address or host name, in that order, and refuses the rest
 * with a reason. Numeric forms are left to inet_pton, while host names are checked label by label.
 * The order matters because a dotted IPv4 address consists of characters a host name may have too.
 */
#include "setup/PrinterAddress.h"

#include <arpa/inet.h>

#include <array>

namespace setup {
namespace {

constexpr std::size_t kMaxHostName = 253;
constexpr std::size_t kMaxLabel = 63;

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsHostName(const std::string& text) {
  if (text.empty() || text.size() > kMaxHostName) return false;
  std::size_t start = 0;
  bool allDigitsAndDots = true;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string label = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // An empty label is accepted only at the end of the text and after a dot: "printer." passes,
    // "a..b" and ".a" do not.
    if (label.empty()) return dot == std::string::npos && start > 0;  // one trailing dot is allowed
    if (label.size() > kMaxLabel || !IsAlnum(label.front()) || !IsAlnum(label.back())) return false;
    for (char c : label) {
      if (!IsAlnum(c) && c != '-') return false;
      if (!(c >= '0' && c <= '9')) allDigitsAndDots = false;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // "192.0.2" or "300.1.1.1" is neither an address nor a name.
  return !allDigitsAndDots;
}

}  // namespace

std::optional<PrinterAddress> ParsePrinterAddress(const std::string& text, std::string& problem) {
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return PrinterAddress{text, true};
  std::string inner = text;
  if (inner.size() >= 2 && inner.front() == '[' && inner.back() == ']') inner = inner.substr(1, inner.size() - 2);
  if (inner.find(':') != std::string::npos) {
    if (inet_pton(AF_INET6, inner.c_str(), bytes.data()) == 1) return PrinterAddress{"[" + inner + "]", true};
    problem = "\"" + text + "\" is not an IPv6 address (zones are not taken)";
    return std::nullopt;
  }
  if (IsHostName(text)) return PrinterAddress{text, false};
  problem = "\"" + text + "\" is neither an IPv4 or IPv6 address nor a host name";
  return std::nullopt;
}

}  // namespace setup
