#pragma once
// The simulated printer's live state, shared by every listener and the
// lifecycle thread. Every operation takes the lock for its whole length.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/printer-sim/PrinterState.h"
#include "tools/printer-sim/SettingsDocument.h"

namespace printer_sim {

enum class PrinterPhase { kRunning, kProgramming, kRestarting };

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
  // values kept pending. "" or an error text (a value the printer does
  // not support); nothing changes on error.
  std::string ApplySettings(const SettingsChange& change);

  // Programming: status "processing" until the restart.
  void BeginProgramming();
  void BeginRestart();
  // Back up: new firmware date (when programmed), pending settings taken
  // over, status "ready".
  void FinishRestart(const std::optional<std::string>& datecode);

  void RecordJob(std::string_view logLine);

  // The state as "key = value" lines plus phase, restarts, jobs, last_job.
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
  int jobs_ = 0;
  std::string lastJob_;
};

}  // namespace printer_sim
