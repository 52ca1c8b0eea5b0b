// The library's exported C calls: each forwards to the process's discovery
// session and turns any exception into an error number.
#include <new>

#include "libraries/raredavurir01/DiscoverySession.h"
#include "libraries/raredavurir01/sdi.h"

namespace {

template <typename Call>
int Guarded(Call&& call) noexcept {
  try {
    return call(sdi::ProcessSession());
  } catch (const std::bad_alloc&) {
    return SDI_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return SDI_ERROR_INTERNAL;
  }
}

}  // namespace

extern "C" {

int SDI_startup(int flags) {
  return Guarded([&](sdi::DiscoverySession& session) { return session.Startup(flags); });
}

int SDI_discoverMAC(const char* mac, int a, int b, int c) {
  return Guarded([&](sdi::DiscoverySession& session) { return session.DiscoverMac(mac, a, b, c); });
}

int SDI_getNumDiscoveredDevices(uint32_t* count) {
  return Guarded([&](sdi::DiscoverySession& session) { return session.DeviceCount(count); });
}

int SDI_getIPAddress(int index, char* buffer, uint32_t length, uint32_t* needed) {
  return Guarded([&](sdi::DiscoverySession& session) { return session.IPv4Address(index, buffer, length, needed); });
}

int SDI_getIPv6Addresses(int index, char* buffer, uint32_t length, uint32_t* count, uint32_t* needed) {
  return Guarded(
      [&](sdi::DiscoverySession& session) { return session.IPv6Addresses(index, buffer, length, count, needed); });
}

int SDI_shutdown(int flags) {
  return Guarded([&](sdi::DiscoverySession& session) { return session.Shutdown(flags); });
}

}  // extern "C"
