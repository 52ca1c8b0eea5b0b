#pragma once
// The simulated printer's live state, shared by every listener and the
// lifecycle thread. Every operation takes the lock for its whole length.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/printer-sim/PrinterHistory.h"
#include "tools/printer-sim/PrinterState.h"
#include "tools/printer-sim/SettingsDocument.h"

namespace printer_sim {

enum class PrinterPhase { kRunning, kProgramming, kRestarting };

// What a job (or the control page) has the printer install before its
// restart.
struct Installation {
  std::optional<std::string> datecode;  // new firmware
  std::vector<std::string> languages;   // a localization: these become available
};

// What the printer makes of a settings document: the HTTP status it
// answers with, and what it did or why it refused, for the log and the
// state page.
struct SettingsAnswer {
  int status = 200;
  std::string text;
};

// "firmware 20260101 and localization fr,de", for the event log.
std::string Describe(const Installation& installation);

std::string_view PhaseName(PrinterPhase phase);

// "20260101" -> "2026-01-01"
std::string DatecodeToDate(std::string_view datecode);

class Printer {
 public:
  // persistPath: when set, every change the printer makes itself (language,
  // country, firmware date) is written back to that state file.
  Printer(PrinterState initial, std::optional<std::filesystem::path> persistPath);

  PrinterState Snapshot() const;
  FaultSet Faults() const;
  PrinterPhase Phase() const;

  // The state for one read of the status document: its status word is the
  // first of the list, which is then dropped unless it is the last.
  PrinterState TakeSnapshotForStatusRead(std::string& statusWord);

  // A "key = value" setting from the control page; "" or an error text.
  std::string ApplyControlSetting(std::string_view key, std::string_view value);

  // Applies a settings document: immediate values at once, reboot-time
  // values kept pending. Refused, with nothing changed, when the printer's
  // settings are protected by a password (401) or a value is not one the
  // printer supports (400).
  SettingsAnswer ApplySettings(const SettingsChange& change);

  // Programming: status "processing" until the restart.
  void BeginProgramming();
  void BeginRestart();
  // Back up: what was installed (new firmware date, new available
  // languages), pending settings taken over, status "ready".
  void FinishRestart(const std::optional<Installation>& installation);

  void RecordJob(std::string_view logLine);
  // A settings document as it came, and the outcome ("200 applied: ...").
  void RecordSettings(std::string_view document, std::string_view outcome);

  // The state as "key = value" lines, its shorthands, then phase, restarts
  // and the history (jobs and settings documents).
  std::string Report() const;

 private:
  void TakeLanguage(const std::string& language);
  void TakeCountry(const std::string& country);
  void PersistLocked();

  mutable std::mutex mutex_;
  PrinterState state_;
  std::optional<std::filesystem::path> persistPath_;
  PrinterPhase phase_ = PrinterPhase::kRunning;
  int restarts_ = 0;
  PrinterHistory history_;
};

}  // namespace printer_sim
