#include "tools/printer-sim/Printer.h"

#include <fmt/format.h>

#include <algorithm>

#include "tools/printer-sim/EventLog.h"

namespace printer_sim {
namespace {

constexpr std::string_view kLanguagePromptFeature = "genericLanguagePrompt";
constexpr std::string_view kCountryPromptFeature = "genericCountryPrompt";

bool Supports(const std::vector<std::string>& supported, const std::string& value) {
  return supported.empty() || std::find(supported.begin(), supported.end(), value) != supported.end();
}

void RemoveFeature(std::vector<std::string>& features, std::string_view feature) {
  std::erase(features, std::string(feature));
}

}  // namespace

std::string_view PhaseName(PrinterPhase phase) {
  switch (phase) {
    case PrinterPhase::kRunning: return "running";
    case PrinterPhase::kProgramming: return "programming";
    case PrinterPhase::kRestarting: return "restarting";
  }
  return "unknown";
}

std::string DatecodeToDate(std::string_view datecode) {
  if (datecode.size() != 8) {
    return std::string(datecode);
  }
  return fmt::format("{}-{}-{}", datecode.substr(0, 4), datecode.substr(4, 2), datecode.substr(6, 2));
}

Printer::Printer(PrinterState initial, std::optional<std::filesystem::path> persistPath)
    : state_(std::move(initial)), persistPath_(std::move(persistPath)) {}

PrinterState Printer::Snapshot() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

FaultSet Printer::Faults() const {
  const std::lock_guard lock(mutex_);
  return state_.faults;
}

PrinterPhase Printer::Phase() const {
  const std::lock_guard lock(mutex_);
  return phase_;
}

PrinterState Printer::TakeSnapshotForStatusRead(std::string& statusWord) {
  const std::lock_guard lock(mutex_);
  PrinterState snapshot = state_;
  statusWord = state_.status.front();
  if (state_.status.size() > 1) {
    state_.status.erase(state_.status.begin());
  }
  return snapshot;
}

std::string Printer::ApplyControlSetting(std::string_view key, std::string_view value) {
  const std::lock_guard lock(mutex_);
  return ApplyStateSetting(state_, key, value);
}

std::string Printer::ApplySettings(const SettingsChange& change) {
  const std::lock_guard lock(mutex_);
  for (const auto* language : {&change.language, &change.languageAtRestart}) {
    if (*language && !Supports(state_.supportedLanguages, **language)) {
      return fmt::format("language \"{}\" is not supported", **language);
    }
  }
  for (const auto* country : {&change.country, &change.countryAtRestart}) {
    if (*country && !Supports(state_.supportedCountries, **country)) {
      return fmt::format("country \"{}\" is not supported", **country);
    }
  }
  if (change.language) {
    TakeLanguage(*change.language);
  }
  if (change.country) {
    TakeCountry(*change.country);
  }
  if (change.languageAtRestart) {
    state_.pendingLanguage = *change.languageAtRestart;
  }
  if (change.countryAtRestart) {
    state_.pendingCountry = *change.countryAtRestart;
  }
  PersistLocked();
  return {};
}

void Printer::BeginProgramming() {
  const std::lock_guard lock(mutex_);
  phase_ = PrinterPhase::kProgramming;
  state_.status = {"processing"};
}

void Printer::BeginRestart() {
  const std::lock_guard lock(mutex_);
  phase_ = PrinterPhase::kRestarting;
}

void Printer::FinishRestart(const std::optional<std::string>& datecode) {
  const std::lock_guard lock(mutex_);
  if (datecode) {
    state_.firmwareDate = DatecodeToDate(*datecode);
  }
  if (!state_.pendingLanguage.empty()) {
    TakeLanguage(std::exchange(state_.pendingLanguage, {}));
  }
  if (!state_.pendingCountry.empty()) {
    TakeCountry(std::exchange(state_.pendingCountry, {}));
  }
  state_.status = {"ready"};
  phase_ = PrinterPhase::kRunning;
  ++restarts_;
  PersistLocked();
}

void Printer::RecordJob(std::string_view logLine) {
  const std::lock_guard lock(mutex_);
  ++jobs_;
  lastJob_ = logLine;
}

std::string Printer::Report() const {
  const std::lock_guard lock(mutex_);
  return FormatState(state_) + fmt::format("phase = {}\nrestarts = {}\njobs = {}\nlast_job = {}\n", PhaseName(phase_),
                                           restarts_, jobs_, lastJob_);
}

// A language or country set by the updater also ends the printer's prompt
// for it.
void Printer::TakeLanguage(const std::string& language) {
  state_.language = language;
  RemoveFeature(state_.enabledFeatures, kLanguagePromptFeature);
}

void Printer::TakeCountry(const std::string& country) {
  state_.country = country;
  RemoveFeature(state_.enabledFeatures, kCountryPromptFeature);
}

void Printer::PersistLocked() {
  if (!persistPath_) {
    return;
  }
  std::string error;
  if (!SaveStateFile(*persistPath_, state_, error)) {
    LogEvent("state not written back: {}", error);
  }
}

}  // namespace printer_sim
