#pragma once
// Registry keys the program reads, below HKEY_LOCAL_MACHINE.
#include <string_view>

#include "platform/spooler/SpoolerKeys.h"

// The installer's values for the target printer.
inline constexpr std::string_view kProgramRegistryKey = "SOFTWARE\\Corvane\\corvanep";
// The spooler's printers key and the port monitors' port keys.
using platform::kMakerPortMonitorPortsKey;
using platform::kSpoolerPrintersKey;
using platform::kStandardPortMonitorPortsKey;
