#pragma once
// How long a search waits for the neighbours to answer.
#include <chrono>

namespace sdi {

inline constexpr const char* kDiscoveryTimeoutVariable = "SDI_DISCOVERY_TIMEOUT_MS";
inline constexpr std::chrono::milliseconds kDefaultDiscoveryTimeout{3000};
inline constexpr std::chrono::milliseconds kMaxDiscoveryTimeout{60000};

// The time given by the text of SDI_DISCOVERY_TIMEOUT_MS: whole
// milliseconds from 0 to kMaxDiscoveryTimeout. Null, empty or anything else
// gives kDefaultDiscoveryTimeout.
std::chrono::milliseconds DiscoveryTimeout(const char* text);

}  // namespace sdi
