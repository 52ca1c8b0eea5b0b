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

}  // namespace

void CDownloaderApp::RecordFirmwareAfterRestart(const PrinterConnection& connection) {
  // Without a report nobody asks; the printer is not read once more.
  if (settings_.reportPath.empty()) return;
  const std::string before = report_.OpenJobFirmwareBefore();
  std::string after;
  bool answered = false;
  for (int reading = 0; reading < kReadings; ++reading) {
    if (reading == 1) {
      // The progress dialog has closed; without a word the wait that
      // follows (a minute, more for a printer that does not answer) looks
      // like a program that hangs.
      platform_.system->TerminalNote(
          "downloader: reading the printer's firmware datecode again for the report, until it changes or a minute "
          "has passed...");
    }
    if (reading > 0) platform_.loop->Sleep(kReadingIntervalMs);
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
