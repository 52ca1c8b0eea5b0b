/*
 * Finds a connection by its endpoints when only its ports and remote address are known, not its
 * descriptor. It walks the process's open descriptors in /proc/self/fd, asks the kernel for both
 * ends of each, and shuts down the first one that fits. This works on Linux only, where that
 * directory exists.
 */
#include "tools/printer-sim/ConnectionDropper.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <system_error>

namespace printer_sim {
namespace {

struct Endpoint {
  std::string address;
  int port = -1;
};

Endpoint Describe(const sockaddr_storage& address, socklen_t length) {
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  // The numeric flags avoid name lookups and make the result comparable as text. On failure the
  // port stays -1, which equals no real port.
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return {};
  }
  Endpoint endpoint{host};
  std::from_chars(service, service + std::char_traits<char>::length(service), endpoint.port);
  return endpoint;
}

bool Matches(int fd, int localPort, const std::string& remoteAddress, int remotePort) {
  sockaddr_storage local{};
  sockaddr_storage remote{};
  socklen_t localLength = sizeof local;
  socklen_t remoteLength = sizeof remote;
  // This also sorts out descriptors that are not sockets, and listening sockets, which have no
  // peer.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0) {
    return false;
  }
  if (local.ss_family != AF_INET && local.ss_family != AF_INET6) {
    return false;
  }
  const Endpoint peer = Describe(remote, remoteLength);
  // The address is compared as text, so remoteAddress must be written the way getnameinfo writes
  // it.
  return Describe(local, localLength).port == localPort && peer.port == remotePort && peer.address == remoteAddress;
}

}  // namespace

bool DropConnection(int localPort, const std::string& remoteAddress, int remotePort) {
  std::error_code status;
  // If the directory cannot be opened, status takes the error, the loop has no entries and the
  // result is false.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", status)) {
    int fd = -1;
    const std::string name = entry.path().filename().string();
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) {
      continue;
    }
    if (Matches(fd, localPort, remoteAddress, remotePort)) {
      return ::shutdown(fd, SHUT_RDWR) == 0;
    }
  }
  return false;
}

}  // namespace printer_sim
