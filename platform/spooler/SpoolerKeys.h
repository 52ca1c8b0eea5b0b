#pragma once
// The keys in which the classic print spooler and its TCP/IP port monitors
// describe the installed printers, below HKEY_LOCAL_MACHINE.
#include <string_view>

namespace platform {

// One subkey per spooler printer, with the values "Printer Driver", "Name"
// and "Port".
inline constexpr std::string_view kSpoolerPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// The port keys of the maker's and of the system's TCP/IP port monitors;
// the port name follows.
inline constexpr std::string_view kMakerPortMonitorPortsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\";
inline constexpr std::string_view kStandardPortMonitorPortsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

}  // namespace platform
