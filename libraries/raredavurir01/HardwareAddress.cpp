#include "libraries/raredavurir01/HardwareAddress.h"

#include <cctype>
#include <charconv>
#include <cstddef>

namespace sdi {
namespace {

constexpr std::size_t kBareLength = 12;
constexpr std::size_t kSeparatedLength = 17;

std::optional<std::uint8_t> ParseHexPair(std::string_view pair) {
  for (char digit : pair) {
    if (std::isxdigit(static_cast<unsigned char>(digit)) == 0) return std::nullopt;
  }
  std::uint8_t value = 0;
  const auto [end, error] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
  if (error != std::errc() || end != pair.data() + pair.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<HardwareAddress> ParseHardwareAddress(std::string_view text) {
  std::size_t stride = 0;
  if (text.size() == kBareLength) {
    stride = 2;
  } else if (text.size() == kSeparatedLength && (text[2] == ':' || text[2] == '-')) {
    stride = 3;
    for (std::size_t separator = 2; separator < text.size(); separator += stride) {
      if (text[separator] != text[2]) return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  HardwareAddress address{};
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto byte = ParseHexPair(text.substr(i * stride, 2));
    if (!byte) return std::nullopt;
    address[i] = *byte;
  }
  return address;
}

}  // namespace sdi
