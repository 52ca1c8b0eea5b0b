#pragma once
// The port of a spooler printer, made from the device URI of its CUPS queue.
// The names follow the classic spooler's ports, whose first letters tell
// the program how to reach the printer:
//   socket, ipp, ipps, lpd, http, https with a host
//       "IP_" + host ("IP_192.0.2.7", "IP_fd00::7", "IP_printer.example");
//       a numeric host is the port's IP address (IPv6 in square brackets),
//       a name its host name
//   ipp, ipps, http, https to /printers/... or /classes/...
//       a queue of another host's print server: not a local printer
//   /dev/usb/lpN under any scheme, or a usb:// URI of an attached printer
//       "USB" + three digits, N + 1: USB001 is /dev/usb/lp0, the name the
//       USB channel library opens; "USB000" for a usb:// printer that is not
//       attached now (the library opens no device for it)
//   file:PATH
//       "FILE:" + PATH
//   anything else (dnssd, serial, parallel, a URI without a host ...)
//       no port
#include <string>
#include <string_view>

namespace platform {

class UsbPrinterDirectory;

struct QueuePort {
  enum class Kind { None, Network, Usb, File, PrintServer };
  Kind kind = Kind::None;
  std::string name;       // empty for None and PrintServer
  std::string ipAddress;  // Network: dotted IPv4, "[IPv6]", or empty for a host name
  std::string hostName;   // Network: the host when it is a name
};

QueuePort PortOfDeviceUri(std::string_view deviceUri, const UsbPrinterDirectory& usbPrinters);

}  // namespace platform
