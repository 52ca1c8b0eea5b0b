// The firmware datecode after an update, for the report: once the progress
// dialog has followed the printer through its restart, the configuration
// document is read again until the printer answers with another datecode
// than before, or the readings run out.
#include "app/CDownloaderApp.h"
#include "platform/loop/MessageLoop.h"
#include "platform/system/SystemServices.h"
#include "xml/ProductConfigDyn.h"

namespace {

constexpr int kReadings = 12;
constexpr unsigned kReadingIntervalMs = 5000;
// No reading starts once this much time has gone by: a printer that takes
// the connection and never answers holds each reading for the HTTP time-out.
constexpr uint32_t kReadingsLimitMs = 60000;

}  // namespace

void CDownloaderApp::RecordFirmwareAfterRestart(const PrinterConnection& connection) {
  // Without a report nobody asks; the printer is not read once more.
  if (settings_.reportPath.empty()) return;
  const std::string before = report_.OpenJobFirmwareBefore();
  std::string after;
  bool answered = false;
  // The progress dialog has closed; without a word the wait that may
  // follow (up to a minute) looks like a program that hangs.
  platform_.system->TerminalNote(
      "downloader: reading the printer's firmware datecode after its restart for the report, until it changes or a "
      "minute has passed...");
  const uint32_t start = platform_.loop->TickCount();
  for (int reading = 0; reading < kReadings; ++reading) {
    if (reading > 0) {
      if (platform_.loop->TickCount() - start >= kReadingsLimitMs) break;
      platform_.loop->Sleep(kReadingIntervalMs);
    }
    ProductConfigDyn configuration;
    if (!ReadXMLFile(connection, "/DevMgmt/ProductConfigDyn.xml", &configuration)) continue;
    answered = true;
    after = configuration.firmwareDate;
    if (after != before) break;
  }
  if (!answered) {
    log_->Write("Downloader - Report - the printer did not answer after its restart");
    report_.FirmwareAfterUnknown("the printer did not answer after its restart");
    return;
  }
  log_->Write("Downloader - Report - firmware datecode after the restart [%s]", after);
  report_.FirmwareAfter(after);
}
