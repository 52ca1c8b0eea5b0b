#pragma once
// The USB printers present, as the system's USB printing class offers them
// (device interfaces of class {28d78fad-5a12-11d1-ae5b-0000f803a8c2}). Each
// interface carries the name of its spooler port ("USB001") in its registry
// key, as a base name and a port number.
#include <optional>
#include <string>
#include <string_view>

namespace platform::usb {

// The port name of a base name and a port number: "USB" and 1 give "USB001".
std::string UsbPortName(std::string_view baseName, unsigned long number);

// The device path of the printer present whose port has this name (letter
// case aside); empty when there is none.
std::optional<std::wstring> UsbPrinterDevicePath(std::string_view port);

}  // namespace platform::usb
