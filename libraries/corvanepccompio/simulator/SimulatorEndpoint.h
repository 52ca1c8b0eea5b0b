#pragma once
// Where the test build of the USB channel library finds the printer
// simulator's USB test channel: "HOST:PORT", an IPv6 address in square
// brackets ("[::1]:9101").
#include <optional>
#include <string>
#include <string_view>

namespace platform::usb {

struct SimulatorEndpoint {
  std::string host;  // without brackets
  std::string port;  // decimal, 1 to 65535
};

inline constexpr const char* kSimulatorEndpointVariable = "CORVANE_USB_SIMULATOR";

// Empty when the text is not of the form HOST:PORT.
std::optional<SimulatorEndpoint> ParseSimulatorEndpoint(std::string_view text);

// The endpoint from the environment variable when it is set, otherwise from
// the port name; empty when the one chosen is not of the form HOST:PORT.
std::optional<SimulatorEndpoint> ChooseSimulatorEndpoint(const char* environmentValue, std::string_view port);

}  // namespace platform::usb
