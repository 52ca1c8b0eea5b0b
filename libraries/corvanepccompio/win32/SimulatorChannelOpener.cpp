// The test build of the channel library: the bulk channel is a TCP connection
// to the printer simulator's USB test channel.
#include <cstdlib>

#include "libraries/corvanepccompio/BulkTransportOpener.h"
#include "libraries/corvanepccompio/simulator/SimulatorEndpoint.h"
#include "libraries/corvanepccompio/win32/SocketTransport.h"

namespace platform::usb {

namespace {
constexpr std::chrono::milliseconds kConnectTimeout{2000};
}

std::unique_ptr<BulkTransport> OpenBulkTransport(const char* port) {
  if (port == nullptr) return nullptr;
  const auto endpoint = ChooseSimulatorEndpoint(std::getenv(kSimulatorEndpointVariable), port);
  if (!endpoint) return nullptr;
  return ConnectSocketTransport(endpoint->host, endpoint->port, kConnectTimeout);
}

}  // namespace platform::usb
