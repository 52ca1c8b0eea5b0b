#pragma once
// The discovery library as linked into the program: forwards every call to
// libraredavurir01.
#include "platform/discovery/DiscoveryLibrary.h"

namespace platform {

class LinkedDiscoveryLibrary : public DiscoveryLibrary {
 public:
  int SDI_startup(int flags) override;
  int SDI_discoverMAC(const char* mac, int a, int b, int c) override;
  int SDI_getNumDiscoveredDevices(uint32_t* count) override;
  int SDI_getIPAddress(int index, char* buffer, uint32_t length, uint32_t* needed) override;
  int SDI_getIPv6Addresses(int index, char* buffer, uint32_t length, uint32_t* count,
                           uint32_t* needed) override;
  int SDI_shutdown(int flags) override;
};

}  // namespace platform
