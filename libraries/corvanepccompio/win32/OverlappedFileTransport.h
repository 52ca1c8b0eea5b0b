#pragma once
// The bulk channel's connection over a device opened for overlapped I/O (the
// USB printer's device interface): writes wait up to their deadline, reads
// never wait. A read is kept in flight until the printer sends something, so
// nothing it sends is lost between polls.
#include <windows.h>

#include <memory>

#include "libraries/corvanepccompio/BulkTransport.h"

namespace platform::usb {

// Takes the handle over (opened with FILE_FLAG_OVERLAPPED); empty, and the
// handle closed, when it is invalid or its events cannot be made.
std::unique_ptr<BulkTransport> MakeOverlappedFileTransport(HANDLE file);

}  // namespace platform::usb
