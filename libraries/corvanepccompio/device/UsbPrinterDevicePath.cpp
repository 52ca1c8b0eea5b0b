/*
 * Turns a port name into the path of a device file, or into nothing when it fits neither accepted
 * form. A device path is tested first and returned as it stands, while a numbered port has its
 * path built from the digits. Whether the device exists is not looked at here.
 */
#include "libraries/corvanepccompio/device/UsbPrinterDevicePath.h"

#include <algorithm>
#include <charconv>

namespace platform::usb {
namespace {

constexpr std::string_view kDeviceFolder = "/dev/usb/";
constexpr std::size_t kMaxNameLength = 64;
constexpr std::string_view kPortPrefix = "USB";
constexpr std::size_t kPortDigits = 3;

bool IsPlainNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

bool IsUsbPrinterDevicePath(std::string_view port) {
  if (!port.starts_with(kDeviceFolder)) return false;
  const std::string_view name = port.substr(kDeviceFolder.size());
  return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), IsPlainNameCharacter);
}

std::optional<std::string> UsbPrinterDeviceOfPort(std::string_view port) {
  if (IsUsbPrinterDevicePath(port)) return std::string(port);
  if (!port.starts_with(kPortPrefix) || port.size() != kPortPrefix.size() + kPortDigits) return std::nullopt;
  const std::string_view digits = port.substr(kPortPrefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  unsigned number = 0;
  // Leading zeros do not change the base: USB012 gives 12, and so lp11.
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // USB000 has no device, and number - 1 would wrap round to a huge value.
  if (number == 0) return std::nullopt;
  return std::string(kDeviceFolder) + "lp" + std::to_string(number - 1);
}

}  // namespace platform::usb
