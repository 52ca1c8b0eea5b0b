// On Linux both builds open a port as a descriptor (BulkChannelOpener.h),
// which the channel then uses without blocking.
#include "platform/usb/BulkChannelOpener.h"
#include "platform/usb/BulkTransportOpener.h"
#include "platform/usb/DescriptorTransport.h"

namespace platform::usb {

std::unique_ptr<BulkTransport> OpenBulkTransport(const char* port) {
  return MakeDescriptorTransport(OpenBulkChannelDescriptor(port));
}

}  // namespace platform::usb
