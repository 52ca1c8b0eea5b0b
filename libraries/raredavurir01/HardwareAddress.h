#pragma once
// A device's hardware (MAC) address and its text forms.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sdi {

using HardwareAddress = std::array<std::uint8_t, 6>;

// Reads the address as port monitors store it: 12 hex digits in any case,
// either bare ("0012AB34CD56") or with the same separator, ':' or '-',
// between every pair ("00:12:ab:34:cd:56"). Anything else is refused.
std::optional<HardwareAddress> ParseHardwareAddress(std::string_view text);

}  // namespace sdi
