#pragma once
// The 32-bit words of bundles and localization files: unsigned, least
// significant byte first.
#include <cstddef>
#include <cstdint>
#include <span>

namespace bundle_check {

// The caller makes sure four bytes are there.
inline std::uint32_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace bundle_check
