#include "platform/discovery/LinkedDiscoveryLibrary.h"

#include "libraries/raredavurir01/sdi.h"

namespace platform {

// The leading :: selects the global function; without it the name would find this member and
// recurse.
int LinkedDiscoveryLibrary::SDI_startup(int flags) { return ::SDI_startup(flags); }

int LinkedDiscoveryLibrary::SDI_discoverMAC(const char* mac, int a, int b, int c) {
  return ::SDI_discoverMAC(mac, a, b, c);
}

int LinkedDiscoveryLibrary::SDI_getNumDiscoveredDevices(uint32_t* count) {
  return ::SDI_getNumDiscoveredDevices(count);
}

int LinkedDiscoveryLibrary::SDI_getIPAddress(int index, char* buffer, uint32_t length, uint32_t* needed) {
  return ::SDI_getIPAddress(index, buffer, length, needed);
}

int LinkedDiscoveryLibrary::SDI_getIPv6Addresses(int index, char* buffer, uint32_t length, uint32_t* count,
                                                 uint32_t* needed) {
  return ::SDI_getIPv6Addresses(index, buffer, length, count, needed);
}

int LinkedDiscoveryLibrary::SDI_shutdown(int flags) { return ::SDI_shutdown(flags); }

}  // namespace platform
