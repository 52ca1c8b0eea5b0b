#pragma once
// Port names of the USB channel library over the USB printer class device:
// the device file itself, such as "/dev/usb/lp0".
#include <string_view>

namespace platform::usb {

// True for "/dev/usb/" followed by one plain file name (letters, digits,
// '.', '_', '-'; not "." or ".."): nothing that climbs out of /dev/usb.
bool IsUsbPrinterDevicePath(std::string_view port);

}  // namespace platform::usb
