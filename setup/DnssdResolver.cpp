#include "setup/DnssdResolver.h"

#include <cups/cups.h>

#include <netdb.h>

#include <array>

#include "setup/MdnsHostName.h"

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
  return WithNumericHost(result, problem);
}

std::optional<std::string> DnssdResolver::WithNumericHost(const std::string& uri, std::string& problem) const {
  std::array<char, 64> scheme{};
  std::array<char, 256> user{};
  std::array<char, 256> host{};
  std::array<char, 1024> resource{};
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme.data(), static_cast<int>(scheme.size()), user.data(),
                      static_cast<int>(user.size()), host.data(), static_cast<int>(host.size()), &port,
                      resource.data(), static_cast<int>(resource.size())) < HTTP_URI_STATUS_OK) {
    problem = "the DNS-SD name resolves to an unreadable URI";
    return std::nullopt;
  }
  std::string name = host.data();
  if (name.ends_with('.')) name.pop_back();
  if (!name.ends_with(".local")) return uri;
  // A ".local" name resolves through the C library only with nss-mdns; the
  // Avahi daemon that resolved the service knows the host as well.
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0) {
    freeaddrinfo(found);
    return uri;
  }
  const std::optional<std::string> address = MdnsHostAddress(name, limit_, problem);
  if (!address) return std::nullopt;
  std::array<char, 1024> numeric{};
  if (httpAssembleURI(HTTP_URI_CODING_ALL, numeric.data(), static_cast<int>(numeric.size()), scheme.data(),
                      user[0] != '\0' ? user.data() : nullptr, address->c_str(), port,
                      resource.data()) < HTTP_URI_STATUS_OK) {
    problem = "the DNS-SD name resolves to an unreadable URI";
    return std::nullopt;
  }
  return std::string(numeric.data());
}

}  // namespace setup
