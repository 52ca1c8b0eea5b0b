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

// Status words and features with a meaning of their own to the printer.
inline constexpr std::string_view kCalibratingStatus = "calibrating";
inline constexpr std::string_view kGenericPromptStatus = "genericProductPrompt";
inline constexpr std::string_view kReadyStatus = "ready";
inline constexpr std::string_view kPasswordFeature = "passwordSetMode";
inline constexpr std::string_view kLanguagePromptFeature = "genericLanguagePrompt";
inline constexpr std::string_view kCountryPromptFeature = "genericCountryPrompt";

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

bool HasFeature(const PrinterState& state, std::string_view feature);
void RemoveFeature(PrinterState& state, std::string_view feature);

// Once the printer has its language and country, it stops asking for them:
// with neither prompt feature left, "genericProductPrompt" becomes "ready"
// in the status list.
void EndGenericPromptWhenAnswered(PrinterState& state);

// Applies one setting (key already normalised). Returns an error text, or
// "" on success. "fault" is accepted as another name for "faults".
// Besides the keys of the state, three shorthands change it:
//   password_set = yes|no     the "passwordSetMode" feature
//   generic_prompt = yes|no   status "genericProductPrompt" and the two prompt
//                             features; no: both features gone, status ready
//   calibrating = yes|no|N    yes: status "calibrating" for good; N: for the
//                             next N reads of the status, then the rest of the
//                             status list; no (or 0): no "calibrating" left
std::string ApplyStateSetting(PrinterState& state, std::string_view key, std::string_view value);

// Every key, one "key = value" line each, in the order of README.md.
std::string FormatState(const PrinterState& state);

// The shorthands as the state shows them now: "password_set = yes" when the
// feature is there, "calibrating = yes" and "generic_prompt = yes" when the
// next read of the status gives that word.
std::string FormatShorthands(const PrinterState& state);

// Defaults overridden by the file's settings; nothing (error set) when the
// file cannot be read or holds an unknown key or a bad value.
std::optional<PrinterState> LoadStateFile(const std::filesystem::path& path, std::string& error);

// Writes a temporary file beside the target and renames it into place.
bool SaveStateFile(const std::filesystem::path& path, const PrinterState& state, std::string& error);

}  // namespace printer_sim
