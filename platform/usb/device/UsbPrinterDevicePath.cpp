#include "platform/usb/device/UsbPrinterDevicePath.h"

#include <algorithm>

namespace platform::usb {
namespace {

constexpr std::string_view kDeviceFolder = "/dev/usb/";
constexpr std::size_t kMaxNameLength = 64;

bool IsPlainNameCharacter(char c) {
  // There is no '/' here, so a name cannot lead into a further folder.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

bool IsUsbPrinterDevicePath(std::string_view port) {
  if (!port.starts_with(kDeviceFolder)) return false;
  const std::string_view name = port.substr(kDeviceFolder.size());
  return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), IsPlainNameCharacter);
}

}  // namespace platform::usb
