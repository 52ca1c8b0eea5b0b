#pragma once
// The values the printer software's installer leaves for the program: the
// program's key (Port, PrinterName, ConnectionType, IPAddress, Hostname,
// MACAddress) and, for a network port, the maker's port monitor's key of the
// port (HWAddress, HostName). Written in one locked, atomic change of the
// store that keeps every other key and value.
#include <string>
#include <vector>

#include "platform/registry/RegChange.h"

namespace setup {

struct InstallerValues {
  enum class Connection { Network, Usb };
  Connection connection = Connection::Network;
  std::string port;             // "IP_192.0.2.7", "USB001"
  std::string printerName;      // the CUPS queue
  std::string ipAddress;        // numeric, IPv6 in brackets; empty for a host name
  std::string hostName;         // empty for a numeric address
  std::string hardwareAddress;  // 12 hex digits; network only
};

// The changes that record the printer. A USB printer's record drops the
// network values an earlier record left in the program's key.
std::vector<platform::RegChange> RecordChanges(const InstallerValues& values);

// The changes that remove the installer's values from the program's key.
std::vector<platform::RegChange> RemovalChanges();

}  // namespace setup
