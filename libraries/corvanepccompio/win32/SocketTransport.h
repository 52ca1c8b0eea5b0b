#pragma once
// The bulk channel's connection as a TCP connection (the printer simulator's
// USB test channel), used without blocking through Winsock.
#include <chrono>
#include <memory>
#include <string>

#include "libraries/corvanepccompio/BulkTransport.h"

namespace platform::usb {

// Connects to the first address of host and port (numeric) that takes the
// connection within the time-out; empty when none does.
std::unique_ptr<BulkTransport> ConnectSocketTransport(const std::string& host, const std::string& port,
                                                      std::chrono::milliseconds timeout);

}  // namespace platform::usb
