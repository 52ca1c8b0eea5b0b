// On Linux both builds open a port as a descriptor (BulkChannelOpener.h),
// which the channel then uses without blocking.
#include "libraries/corvanepccompio/BulkChannelOpener.h"
#include "libraries/corvanepccompio/BulkTransportOpener.h"
#include "libraries/corvanepccompio/DescriptorTransport.h"

namespace platform::usb {

std::unique_ptr<BulkTransport> OpenBulkTransport(const char* port) {
  return MakeDescriptorTransport(OpenBulkChannelDescriptor(port));
}

}  // namespace platform::usb
