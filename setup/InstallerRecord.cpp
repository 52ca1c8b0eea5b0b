/*
 * Builds lists of registry changes and applies none of them itself. A change that carries a text
 * sets the value, and one with nullopt removes it. Recording and removal name the same six values
 * of the program's key, so a removal covers what either kind of record put there.
 */
#include "setup/InstallerRecord.h"

#include <string_view>

#include "discovery/RegistryKeys.h"

namespace setup {
namespace {

const std::string kProgramKey(kProgramRegistryKey);

}  // namespace

std::vector<platform::RegChange> RecordChanges(const InstallerValues& values) {
  const bool network = values.connection == InstallerValues::Connection::Network;
  std::vector<platform::RegChange> changes{
      {kProgramKey, "Port", values.port},
      {kProgramKey, "PrinterName", values.printerName},
      {kProgramKey, "ConnectionType", network ? "network" : "direct"},
  };
  // A USB record ends here with six changes, three set and three removed, and no key of the port
  // monitor is touched.
  if (!network) {
    for (const char* name : {"IPAddress", "Hostname", "MACAddress"}) changes.push_back({kProgramKey, name, std::nullopt});
    return changes;
  }
  // An empty value counts as missing for the program; a value that would be
  // empty is left out instead of being written empty.
  auto setOrRemove = [&](const std::string& key, const char* name, const std::string& text) {
    changes.push_back({key, name, text.empty() ? std::nullopt : std::optional<std::string>(text)});
  };
  setOrRemove(kProgramKey, "IPAddress", values.ipAddress);
  setOrRemove(kProgramKey, "Hostname", values.hostName);
  changes.push_back({kProgramKey, "MACAddress", values.hardwareAddress});
  const std::string portKey = std::string(kMakerPortMonitorPortsKey) + values.port;
  changes.push_back({portKey, "HWAddress", values.hardwareAddress});
  setOrRemove(portKey, "HostName", values.hostName);
  return changes;
}

std::vector<platform::RegChange> RemovalChanges() {
  std::vector<platform::RegChange> changes;
  for (const char* name : {"Port", "PrinterName", "ConnectionType", "IPAddress", "Hostname", "MACAddress"}) {
    changes.push_back({kProgramKey, name, std::nullopt});
  }
  return changes;
}

}  // namespace setup
