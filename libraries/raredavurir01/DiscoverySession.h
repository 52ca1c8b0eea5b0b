#pragma once
// The state behind the library's six calls: whether a search is started,
// and the devices the last search found.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "libraries/raredavurir01/NeighbourSource.h"
#include "platform/discovery/DiscoveredDevice.h"

namespace sdi {

class DiscoverySession {
 public:
  using SourceFactory = std::function<std::unique_ptr<NeighbourSource>()>;

  // Each startup takes a new source from the factory; shutdown drops it.
  explicit DiscoverySession(SourceFactory factory);

  // Replaces the factory for the next startup.
  void UseSourceFactory(SourceFactory factory);

  // The six calls, with the results and error numbers of sdi.h. The wait
  // of DiscoverMac is read from SDI_DISCOVERY_TIMEOUT_MS at startup.
  int Startup(int flags);
  // Probes, then reads the neighbour tables until the first device found
  // has a confirmed IPv4 address or the wait is over.
  int DiscoverMac(const char* mac, int a, int b, int c);
  int DeviceCount(std::uint32_t* count);
  int IPv4Address(int index, char* buffer, std::uint32_t length, std::uint32_t* needed);
  int IPv6Addresses(int index, char* buffer, std::uint32_t length, std::uint32_t* count, std::uint32_t* needed);
  int Shutdown(int flags);

 private:
  std::mutex mutex_;
  SourceFactory factory_;
  std::unique_ptr<NeighbourSource> source_;  // set while started
  std::chrono::milliseconds timeout_{};
  std::vector<platform::DiscoveredDevice> devices_;
};

// The session of the process, reading the system's neighbour tables (one
// definition for each system, beside its neighbour source).
DiscoverySession& ProcessSession();

}  // namespace sdi
