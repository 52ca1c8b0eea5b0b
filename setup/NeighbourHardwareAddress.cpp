/*
 * Finds hardware addresses in the kernel's neighbour tables and brings them to one stored form.
 * Each given address is parsed to bytes and compared with the entries of its family, so different
 * spellings of one IPv6 address match. The caller's order of addresses decides which match wins,
 * not the order of the table.
 */
#include "setup/NeighbourHardwareAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "libraries/raredavurir01/HardwareAddress.h"
#include "libraries/raredavurir01/KernelNeighbourSource.h"

namespace setup {
namespace {

std::string Text(const std::uint8_t* bytes) {
  // Twelve digits and the terminating null; the caller must pass at least six bytes.
  std::array<char, 13> text{};
  std::snprintf(text.data(), text.size(), "%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5]);
  return text.data();
}

struct Address {
  int family = AF_UNSPEC;
  std::array<std::uint8_t, 16> bytes{};
};

std::optional<Address> Numeric(std::string text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // The zone is cut off because inet_pton does not take one: "[fe80::1%eth0]" becomes "fe80::1".
  text = text.substr(0, text.find('%'));
  Address address;
  if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1) {
    address.family = AF_INET;
  } else if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) == 1) {
    address.family = AF_INET6;
  } else {
    return std::nullopt;
  }
  return address;
}

}  // namespace

std::optional<std::string> NeighbourHardwareAddress(const std::vector<std::string>& addresses) {
  sdi::KernelNeighbourSource source;
  std::vector<sdi::NeighbourEntry> entries;
  if (source.Read(entries) != 0) return std::nullopt;
  for (const std::string& text : addresses) {
    const std::optional<Address> address = Numeric(text);
    if (!address) continue;
    const std::size_t length = address->family == AF_INET ? 4 : 16;
    for (const sdi::NeighbourEntry& entry : entries) {
      // The length check also guards Text, which reads six bytes.
      if (entry.family != address->family || !sdi::HasUsableState(entry.state) || entry.linkAddress.size() != 6) {
        continue;
      }
      if (!std::equal(address->bytes.begin(), address->bytes.begin() + static_cast<std::ptrdiff_t>(length),
                      entry.address.begin())) {
        continue;
      }
      // An all-zero link address identifies no device, so the search goes on with the next entry.
      if (std::all_of(entry.linkAddress.begin(), entry.linkAddress.end(), [](std::uint8_t b) { return b == 0; })) {
        continue;
      }
      return Text(entry.linkAddress.data());
    }
  }
  return std::nullopt;
}

// Parsing first and printing again gives one spelling for every accepted notation.
std::optional<std::string> StoredHardwareAddress(const std::string& text) {
  const std::optional<sdi::HardwareAddress> address = sdi::ParseHardwareAddress(text);
  if (!address) return std::nullopt;
  return Text(address->data());
}

}  // namespace setup
