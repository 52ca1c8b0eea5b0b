/*
 * Splits a device URI with libcups and tries the possible ports in a fixed order, the first match
 * deciding. A host-less device path comes first, so it wins over the file scheme; a print server's
 * path is tested before the plain network case, which would accept it too. Anything that matches
 * no case gives a port of kind None.
 */
#include "platform/spooler/QueuePort.h"

#include <arpa/inet.h>
#include <cups/cups.h>

#include <array>
#include <cstdio>
#include <optional>

#include "platform/spooler/UsbPrinterDirectory.h"

namespace platform {
namespace {

constexpr std::string_view kUsbDeviceFolder = "/dev/usb/lp";
// USB001 to USB999: devices lp0 to lp998.
constexpr unsigned kHighestUsbPort = 999;

bool IsOneOf(std::string_view scheme, std::initializer_list<std::string_view> schemes) {
  for (std::string_view candidate : schemes) {
    if (scheme == candidate) return true;
  }
  return false;
}

// Device 0 gives "USB001" and device 998 gives "USB999"; no device, or one from 999 up, gives
// "USB000", which keeps the name at three digits.
QueuePort UsbPort(std::optional<unsigned> device) {
  std::array<char, 16> name{};
  const unsigned port = device && *device < kHighestUsbPort ? *device + 1 : 0;
  std::snprintf(name.data(), name.size(), "USB%03u", port);
  return QueuePort{QueuePort::Kind::Usb, name.data(), {}, {}};
}

QueuePort NetworkPort(const std::string& host) {
  // The part from '%' on is cut off only for the test, since inet_pton takes no interface suffix;
  // the port keeps the host as given.
  QueuePort port{QueuePort::Kind::Network, "IP_" + host, {}, {}};
  // A link-local IPv6 address may carry its interface after '%'.
  const std::string address = host.substr(0, host.find('%'));
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET, address.c_str(), bytes.data()) == 1) {
    port.ipAddress = host;
  } else if (inet_pton(AF_INET6, address.c_str(), bytes.data()) == 1) {
    port.ipAddress = "[" + host + "]";
  } else {
    port.hostName = host;
  }
  return port;
}

}  // namespace

QueuePort PortOfDeviceUri(std::string_view deviceUri, const UsbPrinterDirectory& usbPrinters) {
  const std::string uri(deviceUri);
  std::array<char, 64> scheme{};
  std::array<char, 256> user{};
  std::array<char, 256> host{};
  std::array<char, 1024> resource{};
  int portNumber = 0;
  // Errors are below HTTP_URI_STATUS_OK and end here; libcups' warnings are above it, so such a
  // URI is still examined.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme.data(), static_cast<int>(scheme.size()), user.data(),
                      static_cast<int>(user.size()), host.data(), static_cast<int>(host.size()), &portNumber,
                      resource.data(), static_cast<int>(resource.size())) < HTTP_URI_STATUS_OK) {
    return {};
  }
  const std::string_view schemeText(scheme.data());
  const std::string hostText(host.data());
  const std::string_view resourceText(resource.data());
  const std::string_view path = resourceText.substr(0, resourceText.find('?'));

  if (hostText.empty()) {
    if (const std::optional<unsigned> device = NumberAfter(path, kUsbDeviceFolder)) return UsbPort(device);
  }
  // In a usb URI the host position holds the printer's make, so it must not be empty.
  if (schemeText == "usb" && !hostText.empty()) return UsbPort(usbPrinters.FindDevice(deviceUri));
  if (schemeText == "file") return QueuePort{QueuePort::Kind::File, "FILE:" + std::string(path), {}, {}};
  if (hostText.empty() || !IsOneOf(schemeText, {"socket", "ipp", "ipps", "lpd", "http", "https"})) return {};
  if (IsOneOf(schemeText, {"ipp", "ipps", "http", "https"}) &&
      (path.starts_with("/printers/") || path.starts_with("/classes/"))) {
    return QueuePort{QueuePort::Kind::PrintServer, {}, {}, {}};
  }
  return NetworkPort(hostText);
}

}  // namespace platform
