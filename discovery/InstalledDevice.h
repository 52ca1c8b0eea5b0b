#pragma once
// One installed printer of a driver, as the search of the spooler's and port
// monitors' keys finds it.
#include <array>
#include <string>

struct InstalledDevice {
  std::string instanceID;  // stays empty; shown in the log only
  std::string friendlyName;
  std::string hostname;
  std::string ipAddress;  // the port name for USB and FILE ports
  std::string mac;        // "USB" or "FILE" for those ports
  std::string port;
};

// Ten slots, of which at most nine are listed: every match beyond the ninth
// overwrites the last one.
inline constexpr std::size_t kInstalledDeviceSlots = 10;
using InstalledDeviceTable = std::array<InstalledDevice, kInstalledDeviceSlots>;
