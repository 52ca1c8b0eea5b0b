#pragma once
// The USB printers attached to this machine, as the kernel's USB printer
// driver lists them (/sys/class/usbmisc/lpN for the device /dev/usb/lpN),
// and which of them a CUPS usb: device URI names. CUPS's usb backend makes
// that URI from the printer's IEEE 1284 device ID: the manufacturer as host,
// the model as path, the serial number (from the ID, else from the USB
// device) as "serial", and sometimes the interface number.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UsbPrinterDirectory {
 public:
  static constexpr const char* kSystemRoot = "/sys/class/usbmisc";

  explicit UsbPrinterDirectory(std::filesystem::path root = kSystemRoot) : root_(std::move(root)) {}

  // N of the device /dev/usb/lpN whose printer the usb: URI names; empty when
  // no attached printer matches.
  std::optional<unsigned> FindDevice(std::string_view deviceUri) const;

  // The usb: URI that CUPS's usb backend gives a printer with this device ID
  // (and the USB device's own serial number, used when the ID has none).
  static std::string CupsDeviceUri(std::string_view deviceId, std::string_view usbSerial);

 private:
  std::filesystem::path root_;
};

// The number that follows the prefix, when the text is the prefix and
// decimal digits only ("lp3" after "lp").
std::optional<unsigned> NumberAfter(std::string_view text, std::string_view prefix);

}  // namespace platform
