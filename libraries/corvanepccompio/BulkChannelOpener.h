#pragma once
// What tells the two Linux builds of the channel library apart: how a port
// name becomes the descriptor of an open bulk channel. Each build defines it;
// DescriptorChannelOpener.cpp makes the channel's connection of it.
#include "platform/system/UniqueFd.h"

namespace platform::usb {

// The descriptor of the channel to the printer on this port, exclusive to the
// caller; an empty descriptor when the port is refused or cannot be opened.
UniqueFd OpenBulkChannelDescriptor(const char* port);

}  // namespace platform::usb
