#pragma once
// What tells the builds of the channel library apart: how a port name becomes
// the connection of an open bulk channel. Each build defines it.
#include <memory>

#include "libraries/corvanepccompio/BulkTransport.h"

namespace platform::usb {

// The connection to the printer on this port, exclusive to the caller; empty
// when the port is refused or cannot be opened.
std::unique_ptr<BulkTransport> OpenBulkTransport(const char* port);

}  // namespace platform::usb
