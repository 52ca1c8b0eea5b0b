#include "libraries/raredavurir01/DiscoveryTimeout.h"

#include <charconv>
#include <cstring>

namespace sdi {

std::chrono::milliseconds DiscoveryTimeout(const char* text) {
  if (text == nullptr) return kDefaultDiscoveryTimeout;
  const char* end = text + std::strlen(text);
  long long milliseconds = -1;
  const auto [parsedEnd, error] = std::from_chars(text, end, milliseconds);
  if (error != std::errc() || parsedEnd != end || parsedEnd == text || milliseconds < 0 ||
      milliseconds > kMaxDiscoveryTimeout.count()) {
    return kDefaultDiscoveryTimeout;
  }
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace sdi
