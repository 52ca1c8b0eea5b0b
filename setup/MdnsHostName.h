#pragma once
// The address of a ".local" host name that announced itself with multicast
// DNS, asked of the Avahi daemon on the system D-Bus: what the resolver of
// the C library answers only with nss-mdns installed.
#include <chrono>
#include <optional>
#include <string>

namespace setup {

// The numeric address (IPv4 before IPv6) of the name, or empty with the
// reason when the daemon cannot be asked or does not know the name in time.
std::optional<std::string> MdnsHostAddress(const std::string& hostName, std::chrono::milliseconds limit,
                                           std::string& problem);

}  // namespace setup
