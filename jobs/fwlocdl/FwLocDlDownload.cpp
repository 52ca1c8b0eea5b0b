// What the job sends to the printer and how it follows the printer through
// the programming and the restart.
#include <algorithm>
#include <limits>

#include "app/CDownloaderApp.h"
#include "app/InstanceMutexes.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "delivery/RFUPackager.h"
#include "jobs/autofwdl/CAutoFwDlDlg.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/FwLocDlCodes.h"
#include "platform/loop/MessageLoop.h"
#include "platform/session/SessionServices.h"

namespace {

constexpr char kConfigurationPage[] = "/DevMgmt/ProductConfigDyn.xml";
constexpr char kStatusPage[] = "/DevMgmt/ProductStatusDyn.xml";
constexpr int kReadyBudgetSeconds = 300;
// Counted in seconds, like the manifest's times it is added to, while the save wait below is in
// milliseconds.
constexpr int kRediscoverySeconds = 30;
constexpr unsigned kSaveWaitMs = 2000;

// Progress dialog display modes.
constexpr int kSettingsRestart = 4;
constexpr int kPrinterUpdate = 6;

// The first list is taken by value, so the lists inside chosenDownload stay unchanged. A state
// that stands in both appears twice in the result.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Times from the manifest are clamped to 32 bits each; their sum must not
// wrap into a negative time.
int ClampedSeconds(int64_t seconds) {
  // A negative time becomes 0. Two times of 2,000,000,000 seconds add up to 4,000,000,000 in 64
  // bits and come out as 2,147,483,647.
  return static_cast<int>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int FwLocDl::SendPrintJob() {
  const tag_Download& entry = chosenDownload;
  if (firmwareToSend == nullptr && localizationToSend == nullptr) {
    log_->Write("FwLocDl -SendPrintJob - no download necessary");
    if (settingsChanged) {
      log_->Write("FwLocDl -SendPrintJob - language or country changed. Reboot necessary.");
      return SendPrepared({}, {}, kSettingsRestart, entry.rebootTime);
    }
    if (status.statusCategory == kStatusGenericProductPrompt) {
      log_->Write("FwLocDl -SendPrintJob - Neither language nor country changed, but we are in generic prompt. "
                  "Reboot necessary.");
      return SendPrepared({}, {}, kSettingsRestart, entry.rebootTime);
    }
    log_->Write("FwLocDl -SendPrintJob - Neither language nor country changed and we are NOT in generic prompt. No "
                "download or Reboot.");
    showErrorMsg(deviceDateCode > fileDateCode && !manifest.allowDowngrade ? fwloc::kFirmwareNewer
                                                                           : fwloc::kNothingApplied);
    return fwloc::kSuccess;
  }

  RFUPackager packager(application_);
  if (firmwareToSend != nullptr && localizationToSend != nullptr) {
    log_->Write("FwLocDl -SendPrintJob - download FW and localization bundle");
    if (!packager.package(bundleStream, application_->GetFullFilePath(localizationToSend->fileName),
                          application_->GetFullFilePath(firmwareToSend->fileName))) {
      log_->Write("FwLocDl -SendPrintJob - Packaging failed");
      // Empty firmware is nothing to send: the send's failure, not the packing's.
      return packager.EmptyFirmware() ? fwloc::kSendFailed : fwloc::kPackagingFailed;
    }
    return SendPrepared(Joined(localizationToSend->waitStates, firmwareToSend->waitStates),
                        Joined(localizationToSend->exitStates, firmwareToSend->exitStates), kPrinterUpdate,
                        int64_t{localizationToSend->programmingTime} + entry.rebootTime +
                            firmwareToSend->programmingTime);
  }
  // One file alone goes as it is.
  const bool localization = localizationToSend != nullptr;
  log_->Write(localization ? "FwLocDl -SendPrintJob - download localization only"
                           : "FwLocDl -SendPrintJob - download firmware only");
  const std::string& fileName = localization ? localizationToSend->fileName : firmwareToSend->fileName;
  log_->Write(localization ? "FwLocDl -SendPrintJob - Packaging loc file [%s]"
                           : "FwLocDl -SendPrintJob - Packaging FW file [%s]",
              fileName);
  if (!packager.addFile(bundleStream, application_->GetFullFilePath(fileName))) {
    log_->Write(localization ? "FwLocDl -SendPrintJob - Loc packaging failed"
                             : "FwLocDl -SendPrintJob - FW Packaging failed");
    return fwloc::kPackagingFailed;
  }
  if (bundleStream.empty()) {
    // A file of no bytes: nothing would reach the printer, and the progress
    // dialog would tell the user of an update that never happened.
    log_->Write("FwLocDl -SendPrintJob - File [%s] is empty, nothing to send", fileName);
    return fwloc::kSendFailed;
  }
  if (localization) {
    return SendPrepared(localizationToSend->waitStates, localizationToSend->exitStates, kPrinterUpdate,
                        int64_t{localizationToSend->programmingTime} + entry.rebootTime);
  }
  return SendPrepared(firmwareToSend->waitStates, firmwareToSend->exitStates, kPrinterUpdate,
                      int64_t{firmwareToSend->programmingTime} + entry.rebootTime);
}

int FwLocDl::SendPrepared(const std::vector<std::string>& waitStates, const std::vector<std::string>& exitStates,
                          int displayMode, int64_t time) {
  if (!application_->WaitFor(connection, waitStates, exitStates, kReadyBudgetSeconds)) {
    log_->Write("FwLocDl -SendPrintJob - WaitFor failed");
    return fwloc::kPrinterNotReady;
  }
  std::string failure;
  const int mutex = CreateInstanceMutex(*application_->Platform().mutexes,
                                        application_->Platform().system->VersionInfo(), kFwLocDownloadMutex, true,
                                        &failure);
  if (mutex == kMutexExisted) {
    log_->Write("FwLocDl -SendPrintJob %s mutex exists.", std::string(kFwLocDownloadMutex));
    return fwloc::kDownloadRunning;
  }
  if (mutex != kMutexCreated) {
    log_->Write("FwLocDl -SendPrintJob %s mutex cannot be created: %s", std::string(kFwLocDownloadMutex), failure);
    return mutex;
  }

  const bool sending = !bundleStream.empty();
  if (application_->printerRediscovered && sending) {
    log_->Write("FwLocDl -startImpl - adding 30sec for Corvane Port monitor discovery");
    time += kRediscoverySeconds;
  }
  if (sending) {
    if (!application_->ReadXMLFile(connection, kStatusPage, &status)) {
      log_->Write("FwLocDl -SendPrintJob - ReadXMLFile failed");
      return fwloc::kDocumentNotRead;
    }
    log_->Write("FwLocDl -SendPrintJob %s", status.Summary());
  }
  const int64_t calibrationTime =
      status.statusCategory == kStatusCalibrating && sending ? int64_t{chosenDownload.calibrationTime} : 0;

  CAutoFwDlDlg dialog(*application_, this);
  dialog.setParameters(displayMode, ClampedSeconds(time), ClampedSeconds(calibrationTime), manifest.printerFamily,
                       connection);
  // From the first byte sent until the printer has restarted, the machine
  // must not shut down.
  if (sending) dialog.HoldShutdownInhibitor(application_->InhibitShutdown());
  const int shown = dialog.DoModal();
  if (firmwareSent_) application_->RecordFirmwareAfterRestart(connection);
  if (shown == CAutoFwDlDlg::kDownloadFailed) return dialog.DownloadResult();
  return fwloc::kSuccess;
}

int FwLocDl::download() {
  log_->Write("FwLocDl -download - Entry");
  if (bundleStream.empty()) {
    log_->Write("FwLocDl -download - Exit");
    return fwloc::kSuccess;
  }
  log_->Write("FwLocDl - download - Waiting 2s for FW to finish saving all information before starting FW/FW loc "
              "download.");
  application_->Platform().loop->Sleep(kSaveWaitMs);
  {
    // Only wakes the printer's web server up; what it says is not used.
    ProductConfigDyn scratch;
    if (!application_->ReadXMLFile(connection, kConfigurationPage, &scratch)) {
      log_->Write("FwLocDl - download - ReadXMLFile ProductConfgDyn failed. We still continue with the download.");
    }
  }
  // The packager never lets the stream pass the job's 32-bit length.
  if (bundleStream.size() >= std::numeric_limits<uint32_t>::max() ||
      !application_->RawDataToPrinter(connection.printerName, bundleStream.data(),
                                      static_cast<uint32_t>(bundleStream.size()),
                                      application_->LoadText(text::kPrinterUpdateTitle))) {
    log_->Write("FwLocDl -download - RawDataToPrinter failed");
    return fwloc::kSendFailed;
  }
  RecordSent();
  ByteStream().swap(bundleStream);
  log_->Write("FwLocDl -download - Exit");
  return fwloc::kSuccess;
}

void FwLocDl::RecordSent() {
  // A printer of the file connection is sent nothing.
  if (connection.ioType == IO_FILE) return;
  RunReport& report = application_->Report();
  if (firmwareToSend != nullptr && localizationToSend != nullptr) {
    report.Sent("bundle", {localizationToSend->fileName, firmwareToSend->fileName}, bundleStream.size());
  } else if (firmwareToSend != nullptr) {
    report.Sent("firmware", {firmwareToSend->fileName}, bundleStream.size());
  } else if (localizationToSend != nullptr) {
    report.Sent("localization", {localizationToSend->fileName}, bundleStream.size());
  }
  firmwareSent_ = firmwareToSend != nullptr;
}

// The comparison is exact and the first localization that lists the language wins. chosenDownload
// must be filled before the call.
void FwLocDl::FindLocalization(std::string language) {
  for (const tag_Localization& localization : chosenDownload.localizations) {
    if (std::find(localization.languages.begin(), localization.languages.end(), language) !=
        localization.languages.end()) {
      // The loop variable is a reference, so this address is that of the element in
      // chosenDownload. With a copy the pointer would be invalid once the loop step ended.
      localizationToSend = &localization;
      log_->Write("FwLocDl -FindLocalization - Localization file for language [%s] found", language);
      return;
    }
  }
  // Clearing the pointer drops the choice of an earlier call; otherwise the file of a previous
  // language would be sent for one that has none.
  localizationToSend = nullptr;
  log_->Write("FwLocDl -FindLocalization - No localization file for language [%s] found", language);
}
