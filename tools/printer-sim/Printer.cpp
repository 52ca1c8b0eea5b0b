/*
 * Holds the printer's state behind one mutex while settings documents, the control page and the
 * restart cycle change it. ApplySettings takes immediate values at once and parks the others as
 * pending; FinishRestart later takes those over together with what was installed. Public
 * operations lock for their whole length, and TakeLanguage, TakeCountry and PersistLocked expect
 * the lock to be held already: locking again would not work, as the mutex is not recursive.
 * Readers of the state get copies.
 */
#include "tools/printer-sim/Printer.h"

#include <fmt/format.h>

#include <algorithm>

#include "tools/printer-sim/EventLog.h"
#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {
namespace {

constexpr int kBadRequest = 400;
constexpr int kUnauthorized = 401;

bool Supports(const std::vector<std::string>& supported, const std::string& value) {
  // An empty list means no restriction, so any value passes. Otherwise the match is exact, letter
  // case included.
  return supported.empty() || std::find(supported.begin(), supported.end(), value) != supported.end();
}

// "language [fr] now, country [france] at the restart, features [wirelessDirect]"
std::string DescribeChange(const SettingsChange& change) {
  std::vector<std::string> parts;
  const auto add = [&parts](const char* what, const std::optional<std::string>& value, const char* when) {
    if (value) {
      parts.push_back(fmt::format("{} [{}] {}", what, *value, when));
    }
  };
  add("language", change.language, "now");
  add("language", change.languageAtRestart, "at the restart");
  add("country", change.country, "now");
  add("country", change.countryAtRestart, "at the restart");
  // Added even for an empty list, so a change without any values still reads "features []".
  parts.push_back(fmt::format("features [{}]", JoinList(change.features)));
  return JoinList(parts);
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

std::string Describe(const Installation& installation) {
  std::string text;
  if (installation.datecode) {
    text = "firmware " + *installation.datecode;
  }
  if (!installation.languages.empty()) {
    // The text is still empty when there is no datecode, which picks the wording: "localization
    // fr,de" alone, or "firmware 20260101 and localization fr,de".
    text += (text.empty() ? "localization " : " and localization ") + JoinList(installation.languages, ",");
  }
  return text.empty() ? "nothing" : text;
}

std::string DatecodeToDate(std::string_view datecode) {
  // Only the length is checked, not the digits; a text of another length comes back as it was.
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
  // Copied before the erase below, so the snapshot's list still starts with the word handed out.
  PrinterState snapshot = state_;
  statusWord = state_.status.front();
  // The last word stays, as front() above needs a list that is not empty. With calibrating and
  // ready in the list, the first read gets calibrating and later ones get ready.
  if (state_.status.size() > 1) {
    state_.status.erase(state_.status.begin());
  }
  return snapshot;
}

std::string Printer::ApplyControlSetting(std::string_view key, std::string_view value) {
  const std::lock_guard lock(mutex_);
  // Unlike ApplySettings and FinishRestart, this does not write the state file back.
  return ApplyStateSetting(state_, key, value);
}

SettingsAnswer Printer::ApplySettings(const SettingsChange& change) {
  const std::lock_guard lock(mutex_);
  if (HasFeature(state_, kPasswordFeature)) {
    return {kUnauthorized, "the settings are protected by a password"};
  }
  // All four values are checked before the first is taken, so a refusal leaves the state as it
  // was. The loop runs over pointers to the optionals: one star gives the optional, two give its
  // string.
  for (const auto* language : {&change.language, &change.languageAtRestart}) {
    if (*language && !Supports(state_.supportedLanguages, **language)) {
      return {kBadRequest, fmt::format("language \"{}\" is not supported", **language)};
    }
  }
  for (const auto* country : {&change.country, &change.countryAtRestart}) {
    if (*country && !Supports(state_.supportedCountries, **country)) {
      return {kBadRequest, fmt::format("country \"{}\" is not supported", **country)};
    }
  }
  if (change.language) {
    TakeLanguage(*change.language);
  }
  if (change.country) {
    TakeCountry(*change.country);
  }
  // Only remembered here; the language in use changes in FinishRestart. A later document replaces
  // a pending value, and one that has none leaves it in place.
  if (change.languageAtRestart) {
    state_.pendingLanguage = *change.languageAtRestart;
  }
  if (change.countryAtRestart) {
    state_.pendingCountry = *change.countryAtRestart;
  }
  PersistLocked();
  return {200, DescribeChange(change)};
}

void Printer::BeginProgramming() {
  const std::lock_guard lock(mutex_);
  phase_ = PrinterPhase::kProgramming;
  // Replaces the whole list, so words still waiting for a status read are lost.
  state_.status = {"processing"};
}

void Printer::BeginRestart() {
  const std::lock_guard lock(mutex_);
  // Leaves the status list alone; FinishRestart is what sets it to ready.
  phase_ = PrinterPhase::kRestarting;
}

void Printer::FinishRestart(const std::optional<Installation>& installation) {
  const std::lock_guard lock(mutex_);
  // No installation means a plain restart, which still takes over the pending settings below.
  if (installation && installation->datecode) {
    state_.firmwareDate = DatecodeToDate(*installation->datecode);
  }
  if (installation) {
    for (const std::string& language : installation->languages) {
      // Languages already available are skipped, so installing fr twice leaves one fr in the list.
      if (std::find(state_.availableLanguages.begin(), state_.availableLanguages.end(), language) ==
          state_.availableLanguages.end()) {
        state_.availableLanguages.push_back(language);
      }
    }
  }
  if (!state_.pendingLanguage.empty()) {
    // The exchange empties the pending value as it hands it over, so the next restart does not
    // apply it again.
    TakeLanguage(std::exchange(state_.pendingLanguage, {}));
  }
  if (!state_.pendingCountry.empty()) {
    TakeCountry(std::exchange(state_.pendingCountry, {}));
  }
  state_.status = {"ready"};
  phase_ = PrinterPhase::kRunning;
  ++restarts_;
  // Has to come after the changes above, so that the file gets the new firmware date, languages
  // and settings.
  PersistLocked();
}

void Printer::RecordJob(std::string_view logLine) {
  const std::lock_guard lock(mutex_);
  history_.AddJob(logLine);
}

void Printer::RecordSettings(std::string_view document, std::string_view outcome) {
  const std::lock_guard lock(mutex_);
  history_.AddSettings(document, outcome);
}

std::string Printer::Report() const {
  const std::lock_guard lock(mutex_);
  // All parts are read under one lock, so state, phase, restarts and history belong to the same
  // moment.
  return FormatState(state_) + FormatShorthands(state_) +
         fmt::format("phase = {}\nrestarts = {}\n", PhaseName(phase_), restarts_) + history_.Report();
}

// A language or country set by the updater also ends the printer's prompt
// for it.
void Printer::TakeLanguage(const std::string& language) {
  state_.language = language;
  RemoveFeature(state_, kLanguagePromptFeature);
  EndGenericPromptWhenAnswered(state_);
}

void Printer::TakeCountry(const std::string& country) {
  state_.country = country;
  RemoveFeature(state_, kCountryPromptFeature);
  EndGenericPromptWhenAnswered(state_);
}

void Printer::PersistLocked() {
  if (!persistPath_) {
    return;
  }
  std::string error;
  if (!SaveStateFile(*persistPath_, state_, error)) {
    // A failed write is only logged: the change stays in force in memory, and the caller does not
    // hear of it.
    LogEvent("state not written back: {}", error);
  }
}

}  // namespace printer_sim
