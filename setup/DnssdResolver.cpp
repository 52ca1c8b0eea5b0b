#include "setup/DnssdResolver.h"

#include <cups/cups.h>

#include <array>

// libcups' resolver of dnssd:// URIs, the one its backends use; exported by
// libcups but declared only in its private headers. The callback is asked
// between the waits and ends the search by returning 0.
extern "C" const char* _httpResolveURI(const char* uri, char* resolved, size_t length, int options,
                                       int (*callback)(void* context), void* context);

namespace setup {
namespace {

struct Deadline {
  std::chrono::steady_clock::time_point end;
};

int GoOnUntilDeadline(void* context) {
  return std::chrono::steady_clock::now() < static_cast<Deadline*>(context)->end ? 1 : 0;
}

}  // namespace

std::optional<std::string> DnssdResolver::Resolve(const std::string& uri, std::string& problem) const {
  std::array<char, 1024> resolved{};
  Deadline deadline{std::chrono::steady_clock::now() + limit_};
  // Options 0: the host as a numeric address where the daemon gives one.
  const char* result = _httpResolveURI(uri.c_str(), resolved.data(), resolved.size(), 0, GoOnUntilDeadline, &deadline);
  if (result == nullptr || resolved[0] == '\0') {
    problem = "the DNS-SD name does not resolve (is avahi-daemon running on the system bus?)";
    return std::nullopt;
  }
  return std::string(result);
}

}  // namespace setup
