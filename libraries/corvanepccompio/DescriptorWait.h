#pragma once
// Waiting for a non-blocking descriptor to become ready, up to a deadline.
#include "libraries/corvanepccompio/BulkTransport.h"

namespace platform::usb {

// True when the descriptor is ready for the poll events (or has an error or
// hang-up to report, which the next call on it shows); false when the deadline
// passed first or the wait itself failed.
bool WaitForDescriptor(int fd, short events, Deadline deadline);

}  // namespace platform::usb
