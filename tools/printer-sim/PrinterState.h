#pragma once
// What the simulated printer is: its identity, firmware, settings, the
// status words it will report and the faults it shows. Read from and
// written to "key = value" text (the state file, the control and state
// pages); the keys are listed in README.md.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/printer-sim/PrinterFaults.h"

namespace printer_sim {

struct PrinterState {
  std::string makeAndModel = "Corvane Brivora 500 series";
  std::string serialNumber = "CN4B71209K";
  std::string firmwareDate = "2024-06-03";  // as the printer writes it, with dashes
  std::string language = "en";
  std::string country = "unitedStates";
  // Reported one per read of the status document; the last one sticks.
  std::vector<std::string> status{"ready"};
  std::vector<std::string> availableLanguages{"en"};
  std::vector<std::string> supportedLanguages{"en"};
  std::vector<std::string> supportedCountries{"unitedStates"};
  std::vector<std::string> enabledFeatures;
  std::string defaultMediaSize = "Letter";
  std::string trayMediaSize = "Legal";
  // Written with the reboot-time elements; taken over at the next restart.
  std::string pendingLanguage;
  std::string pendingCountry;
  FaultSet faults;
};

// Applies one setting (key already normalised). Returns an error text, or
// "" on success. "fault" is accepted as another name for "faults".
std::string ApplyStateSetting(PrinterState& state, std::string_view key, std::string_view value);

// Every key, one "key = value" line each, in the order of README.md.
std::string FormatState(const PrinterState& state);

// Defaults overridden by the file's settings; nothing (error set) when the
// file cannot be read or holds an unknown key or a bad value.
std::optional<PrinterState> LoadStateFile(const std::filesystem::path& path, std::string& error);

// Writes a temporary file beside the target and renames it into place.
bool SaveStateFile(const std::filesystem::path& path, const PrinterState& state, std::string& error);

}  // namespace printer_sim
