#pragma once
// Port names of the USB channel library over the USB printer class device:
// the spooler's USB port name "USB001" to "USB999", which is the device
// /dev/usb/lp0 to /dev/usb/lp998 (the number less one), or the device file
// itself, such as "/dev/usb/lp0".
#include <optional>
#include <string>
#include <string_view>

namespace platform::usb {

// True for "/dev/usb/" followed by one plain file name (letters, digits,
// '.', '_', '-'; not "." or ".."): nothing that climbs out of /dev/usb.
bool IsUsbPrinterDevicePath(std::string_view port);

// The device file a port name opens: "USB" and three digits from 001 to 999,
// or a device path as above. Empty for any other name.
std::optional<std::string> UsbPrinterDeviceOfPort(std::string_view port);

}  // namespace platform::usb
