#pragma once
// The bulk channel's connection over a descriptor: the USB printer class
// device or a socket to the printer simulator, used without blocking.
#include <memory>

#include "libraries/corvanepccompio/BulkTransport.h"
#include "platform/system/UniqueFd.h"

namespace platform::usb {

// Takes the descriptor over and makes it non-blocking; empty (and the
// descriptor closed) when none is given or the mode cannot be set.
std::unique_ptr<BulkTransport> MakeDescriptorTransport(UniqueFd fd);

}  // namespace platform::usb
