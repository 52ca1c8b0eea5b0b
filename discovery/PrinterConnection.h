#pragma once
// The target printer: how it is attached and where it is found. It travels
// with every request to the printer and every print job.
#include <string>

enum eIoType {
  IO_USB = 0,      // "direct": the USB bulk channel, by port name
  IO_NETWORK = 1,  // "network": HTTP on port 8080
  IO_FILE = 2,     // "file": documents from local files, nothing sent
  IO_UNKNOWN = 3,
};

struct PrinterConnection {
  eIoType ioType = IO_UNKNOWN;
  std::string port;        // spooler port name; the USB channel's port name
  std::string ipAddress;   // dotted IPv4, a bracketed IPv6 address, or empty
  std::string macAddress;  // hardware address; "USB" or "FILE" after a selection
  std::string printerName; // spooler printer name
  std::string hostName;    // used when ipAddress is empty
};
