#pragma once
// The simulator's command line:
//   printer-sim --state FILE [--address ADDR] [--http-port 8080] [--raw-port 9100]
//               [--usb-port 9101] [--control-port PORT] [--spool-dir DIR]
//               [--program-seconds 5] [--restart-seconds 3]
//               [--service-mode-value KRYNDOLAX] [--fault NAME]... [--set KEY=VALUE]...
//               [--persist] [--write-documents DIR]
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/printer-sim/KeyValueText.h"
#include "tools/printer-sim/PrinterFaults.h"

namespace printer_sim {

struct SimOptions {
  std::filesystem::path stateFile;
  std::string address = "127.0.0.1";
  int httpPort = 8080;
  int rawPort = 9100;
  int usbPort = 9101;
  std::optional<int> controlPort;  // none: no separate control port
  std::filesystem::path spoolDir;  // default: <state file without extension>.spool beside it
  std::chrono::milliseconds programTime{5000};
  std::chrono::milliseconds restartTime{3000};
  std::string serviceModeValue = "KRYNDOLAX";
  FaultSet faults;
  // State settings applied over the state file's, in order (key normalised).
  std::vector<KeyValueLine> settings;
  bool persist = false;
  std::optional<std::filesystem::path> writeDocumentsTo;
  bool help = false;
};

// Nothing, with error set, for an unknown option or a bad value.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& arguments, std::string& error);

const char* SimUsage();

}  // namespace printer_sim
