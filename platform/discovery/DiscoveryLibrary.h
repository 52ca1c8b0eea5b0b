#pragma once
// The device discovery library: finds a device on the local network by its
// hardware address. Every call returns 0 on success and an error number
// otherwise. LinkedDiscoveryLibrary forwards to the project's libraredavurir01
// (libraries/raredavurir01).
#include <cstdint>

namespace platform {

class DiscoveryLibrary {
 public:
  virtual ~DiscoveryLibrary() = default;
  virtual int SDI_startup(int flags) = 0;
  // mac: the hardware address as text, as the port monitors store it.
  virtual int SDI_discoverMAC(const char* mac, int a, int b, int c) = 0;
  virtual int SDI_getNumDiscoveredDevices(uint32_t* count) = 0;
  // With a null buffer and length 0 stores the needed length in *needed;
  // otherwise fills the buffer with the zero-terminated dotted IPv4 text.
  virtual int SDI_getIPAddress(int index, char* buffer, uint32_t length, uint32_t* needed) = 0;
  // As above for the device's IPv6 addresses, separated by blanks; *count
  // receives their number.
  virtual int SDI_getIPv6Addresses(int index, char* buffer, uint32_t length, uint32_t* count,
                                   uint32_t* needed) = 0;
  virtual int SDI_shutdown(int flags) = 0;
};

}  // namespace platform
