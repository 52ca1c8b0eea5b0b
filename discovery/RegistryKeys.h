#pragma once
// Registry keys the program reads, below HKEY_LOCAL_MACHINE.
#include <string_view>

// The installer's values for the target printer.
inline constexpr std::string_view kProgramRegistryKey = "SOFTWARE\\Corvane\\corvanep";
// One subkey per spooler printer.
inline constexpr std::string_view kSpoolerPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// The port keys of the maker's and of the system's TCP/IP port monitors;
// the port name follows.
inline constexpr std::string_view kMakerPortMonitorPortsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane Standard TCP/IP Port\\Ports\\";
inline constexpr std::string_view kStandardPortMonitorPortsKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";
