#pragma once
// The printer's web server as libcurl addresses it: "http://HOST:PORT".
// The host is checked once, when the address is made, so that nothing in it
// (a user part, a path, a query) can lead a request somewhere else; page URLs
// are then checked to stay on the same server.
#include <optional>
#include <string>
#include <utility>

#include "platform/http/CurlHandles.h"

namespace platform {

class CurlServerAddress {
 public:
  // Empty when the host (a name, an IPv4 address, or an IPv6 address in square
  // brackets) or the port (1 to 65535) is not a plain server address.
  static std::optional<CurlServerAddress> FromHostAndPort(const std::string& host, unsigned port);

  // The URL of a page: the path appended to the server address, from the
  // server's root (a missing leading "/" is added) and with each blank sent
  // as "%20". Null, with the reason in errorText, when libcurl refuses the
  // URL or when the path would move the request to another server.
  CurlUrlHandle PageUrl(const std::string& path, std::string& errorText) const;

 private:
  CurlServerAddress(std::string base, std::string host, std::string port)
      : base_(std::move(base)), host_(std::move(host)), port_(std::move(port)) {}

  std::string base_;  // "http://HOST:PORT"
  std::string host_;  // the host as libcurl reads it back
  std::string port_;
};

}  // namespace platform
