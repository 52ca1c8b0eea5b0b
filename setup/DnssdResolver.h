#pragma once
// Turns a dnssd:// device URI (a printer that announced itself with DNS-SD)
// into the URI of its current address, the way the CUPS backends do it:
// through libcups, which asks the Avahi daemon on the system D-Bus. Without
// a daemon (or without a system bus) nothing resolves and the queue has no
// address. A ".local" host in that URI is replaced by its address, from the
// C library's resolver (nss-mdns) or else from the Avahi daemon.
#include <chrono>
#include <optional>
#include <string>

namespace setup {

class DnssdResolver {
 public:
  explicit DnssdResolver(std::chrono::milliseconds limit = std::chrono::seconds(5)) : limit_(limit) {}

  // The resolved URI ("ipp://192.0.2.7:631/ipp/print"), or empty with the
  // reason.
  std::optional<std::string> Resolve(const std::string& uri, std::string& problem) const;

 private:
  std::optional<std::string> WithNumericHost(const std::string& uri, std::string& problem) const;

  std::chrono::milliseconds limit_;
};

}  // namespace setup
