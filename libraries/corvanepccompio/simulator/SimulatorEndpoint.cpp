/*
 * Splits HOST:PORT text into host and port and refuses what does not fit. Brackets decide how the
 * split is made, after which both forms pass the same checks. ChooseSimulatorEndpoint settles on
 * one source before parsing, so a malformed environment value does not fall back to the port name.
 */
#include "libraries/corvanepccompio/simulator/SimulatorEndpoint.h"

#include <algorithm>
#include <charconv>

namespace platform::usb {
namespace {

bool IsPortNumber(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must use up the whole text, so 91x is refused; the length limit refuses 009101
  // although its value is in range.
  return error == std::errc() && end == text.data() + text.size() && text.size() <= 5 && value >= 1 && value <= 65535;
}

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':' || c == '%';
}

}  // namespace

std::optional<SimulatorEndpoint> ParseSimulatorEndpoint(std::string_view text) {
  std::string_view host;
  std::string_view port;
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    // In [::1]:9101 the bracket closes at index 4, giving host ::1 and port 9101. With nothing
    // after the bracket, substr gives an empty view and the text is refused.
    if (close == std::string_view::npos || text.substr(close + 1, 1) != ":") return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter) || !IsPortNumber(port)) {
    return std::nullopt;
  }
  return SimulatorEndpoint{std::string(host), std::string(port)};
}

std::optional<SimulatorEndpoint> ChooseSimulatorEndpoint(const char* environmentValue, std::string_view port) {
  if (environmentValue != nullptr && *environmentValue != '\0') return ParseSimulatorEndpoint(environmentValue);
  return ParseSimulatorEndpoint(port);
}

}  // namespace platform::usb
