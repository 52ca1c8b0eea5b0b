#pragma once
// The hardware address of a host that has just answered, from the kernel's
// neighbour tables (ARP and NDP) as the discovery library reads them. Only
// the tables are read: nothing is sent to the network.
#include <optional>
#include <string>
#include <vector>

namespace setup {

// The first of the addresses (numeric IPv4 or IPv6 text, with or without
// brackets) that the tables hold a usable hardware address for, as 12
// upper-case hex digits ("0012A9B3C4D5"); empty otherwise.
std::optional<std::string> NeighbourHardwareAddress(const std::vector<std::string>& addresses);

// The address as the port monitors store it, when the text is one
// ("00:12:a9:b3:c4:d5", "0012A9B3C4D5", "00-12-..."); empty otherwise.
std::optional<std::string> StoredHardwareAddress(const std::string& text);

}  // namespace setup
