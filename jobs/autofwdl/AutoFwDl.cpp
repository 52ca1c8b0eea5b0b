#include "jobs/autofwdl/AutoFwDl.h"

#include <algorithm>

#include "app/CDownloaderApp.h"
#include "app/TextNumbers.h"
#include "discovery/RegistryKeys.h"
#include "jobs/autofwdl/AutoFwDlCodes.h"
#include "jobs/autofwdl/CAutoFwDlDlg.h"
#include "platform/loop/MessageLoop.h"
#include "platform/session/SessionServices.h"
#include "xml/ManifestValues.h"
#include "xml/ProductConfigDyn.h"
#include "xml/ProductStatusDyn.h"

namespace {

// The budget is used up in steps of this interval: 300000 / 15000 gives 20 steps.
constexpr unsigned kReadingIntervalMs = 15000;
constexpr int kWaitBudgetMs = 300000;

}  // namespace

AutoFwDl::AutoFwDl(CDownloaderApp& app) : log_(app.Log()), app_(&app) {}

// Defined here because the header only forward-declares ShutdownInhibitor, and unique_ptr needs
// the complete type to delete it.
AutoFwDl::~AutoFwDl() = default;

bool AutoFwDl::start(std::string xml) {
  const bool result = startImpl(std::move(xml));
  app_->Report().Result(ending_);
  return result;
}

bool AutoFwDl::startImpl(std::string xml) {
  if (!section_.Load_XML_Buffer(xml)) {
    log_->Write("AutoFwDl-start - Loading of XML buffer failed.");
    ending_ = autofw::kSectionNotLoaded;
    return false;
  }
  log_->Write("AutoFwDl-start - XML buffer successfully loaded.");
  const std::string location =
      section_.registryLocation.empty() ? std::string(kProgramRegistryKey) : section_.registryLocation;
  if (!app_->ReadRegistryEntries(location, connection_)) {
    log_->Write("AutoFwDl-start - ReadRegistryEntries failed");
    ending_ = autofw::kRegistryFailed;
    return false;
  }
  app_->Report().Printer(connection_);
  if (!app_->EnumeratePrinters(connection_.printerName)) {
    log_->Write("AutoFwDl-start - EnumeratePrinters failed");
    if (connection_.ioType != IO_FILE) {
      ending_ = autofw::kPrinterNotInSpooler;
      return false;
    }
  }
  if (!EvaluateProductInformation()) {
    log_->Write("AutoFwDl-start - EvaluateProductInformation failed");
    return false;
  }
  if (!EvaluateDeviceStatus()) {
    log_->Write("AutoFwDl-start - EvaluateDeviceStatus failed");
    ending_ = autofw::kPrinterNotReady;
    return false;
  }
  // From the first byte of firmware until the printer has restarted, the
  // machine must not shut down.
  inhibitor_ = app_->InhibitShutdown();
  // Firmware of no bytes programs nothing: not sent is not updated.
  uint64_t sentBytes = 0;
  if (!app_->SendPrintJob(connection_.printerName, current_->fileName, connection_.ioType,
                          app_->LoadText(text::kPrinterUpdateTitle), &sentBytes)) {
    log_->Write("AutoFwDl-start - SendPrintJob failed");
    inhibitor_.reset();
    ending_ = autofw::kSendFailed;
    return false;
  }
  // A printer of the file connection is sent nothing.
  const bool sent = connection_.ioType != IO_FILE;
  if (sent) app_->Report().Sent("firmware", {current_->fileName}, sentBytes);
  ending_ = autofw::kSent;
  const bool result = DisplayDialog();
  if (sent) app_->RecordFirmwareAfterRestart(connection_);
  return result;
}

bool AutoFwDl::EvaluateProductInformation() {
  ProductConfigDyn config;
  if (!app_->ReadXMLFile(connection_, "/DevMgmt/ProductConfigDyn.xml", &config)) {
    log_->Write("AutoFwDl-EvaluateProductInformation - ReadXMLFile failed");
    ending_ = autofw::kDocumentNotRead;
    return false;
  }
  if (config.makeAndModel.empty()) {
    log_->Write("AutoFwDl-EvaluateProductInformation - Null product name, cannot proceed.");
    ending_ = autofw::kNoModel;
    return false;
  }
  productName_ = config.makeAndModel;
  app_->Report().Model(productName_);
  if (config.firmwareDate.empty()) {
    log_->Write("AutoFwDl-EvaluateProductInformation - Null date, cannot proceed.");
    ending_ = autofw::kNoDateCodes;
    return false;
  }
  app_->Report().FirmwareBefore(config.firmwareDate);
  bool matched = false;
  for (const tag_AutoFwDl_Model& record : section_.models) {
    current_ = &record;
    if (std::find(record.models.begin(), record.models.end(), productName_) != record.models.end()) {
      matched = true;
      break;
    }
  }
  if (!matched) {
    log_->Write("AutoFwDl-EvaluateProductInformation - Model [%s] not found in manifest.", productName_);
    ending_ = autofw::kModelNotListed;
    return false;
  }
  log_->Write("AutoFwDl- EvaluateProductInformation - Product info found in manifest: model %s, fw filename %s, busy "
              "time %s, and new version %s",
              productName_, current_->fileName, current_->busytime, current_->version);
  uint32_t deviceValue = 0;
  uint32_t fileValue = 0;
  if (!app_->GetFWDateCodes(config.firmwareDate, current_->version, current_->fileName, deviceValue, fileValue)) {
    ending_ = autofw::kNoDateCodes;
    return false;
  }
  if (deviceValue >= fileValue) ending_ = autofw::kFirmwareNotOlder;
  return deviceValue < fileValue;
}

// A printer whose status cannot be read counts as not ready. A status that is not in the
// manifest's list counts as ready, so an empty list accepts whatever was read.
bool AutoFwDl::EvaluateProductStatus() {
  ProductStatusDyn status;
  if (!app_->ReadXMLFile(connection_, "/DevMgmt/ProductStatusDyn.xml", &status)) {
    log_->Write("AutoFwDl-EvaluateProductStatus - ReadXMLFile failed");
    return false;
  }
  for (const std::string& notReady : section_.notReadyStates) {
    if (status.statusCategory == notReady) {
      log_->Write("AutoFwDlEvaluateProductStatus device NOT ready - returned false.");
      return false;
    }
  }
  log_->Write("AutoFwDlEvaluateProductStatus - returned true.");
  return true;
}

// Reads the status at once and, if the printer is not ready, waits in a message loop of its own,
// so that windows and session messages are still served between readings.
bool AutoFwDl::EvaluateDeviceStatus() {
  log_->Write("Reading Device State from printer %s at %s ", connection_.printerName, connection_.port);
  bool ready = EvaluateProductStatus();
  int remaining = kWaitBudgetMs;
  int nLoops = 0;
  bool giveUp = false;
  platform::MessageLoop& loop = *app_->Platform().loop;
  // A timer value of 0 means that none is running; the clean-up after the loop relies on it.
  unsigned timer = ready ? 0 : loop.SetTimer(0, 0, kReadingIntervalMs);

  while (!ready) {
    const platform::Message message = loop.GetMessage();
    bool stop = false;
    switch (message.type) {
      case platform::MessageType::Quit:
        ready = false;
        stop = true;
        break;
      case platform::MessageType::Timer:
        // Timers of windows, or with another ID, are not part of this wait and go on to their
        // owners.
        if (message.window != 0 || message.id != timer) {
          loop.DispatchMessage(message);
          break;
        }
        log_->Write("AutoFwDl-message loop : WM_TIMER, nLoops = %d", nLoops);
        // The timer is stopped before the reading and set again after it, so ticks cannot pile up
        // while a slow printer answers.
        loop.KillTimer(0, timer);
        timer = 0;
        ready = EvaluateProductStatus();
        if (!ready) {
          // Each failed reading takes 15000 from the budget, which reaches 0 after the 20th. One
          // more timer is set even then, so the 21st failed reading gives up, after about 315
          // seconds plus the time for the readings.
          if (remaining > 0) {
            remaining -= static_cast<int>(kReadingIntervalMs);
            ++nLoops;
            timer = loop.SetTimer(0, 0, kReadingIntervalMs);
          } else {
            giveUp = true;
          }
        }
        break;
      case platform::MessageType::QueryEndSession:
        // Only the message without a window is answered here; one for a window goes to that
        // window's own procedure.
        if (message.window != 0) {
          loop.DispatchMessage(message);
          break;
        }
        log_->Write("AutoFwDl:: WM_QUERYENDSESSION, trying to stall reboot");
        app_->rebootRequested = true;
        ready = false;
        // The wait ends as not ready, so no firmware is started while the session is about to end.
        stop = true;
        break;
      case platform::MessageType::EndSession:
        if (message.window != 0) {
          loop.DispatchMessage(message);
          break;
        }
        log_->Write("AutoFwDl-message loop : WM_ENDSESSION");
        log_->Write("AutoFwDl:: WM_ENDSESSION, session %s ending, timer %s expired",
                    std::string(message.flag ? "is" : "is NOT"), std::string(remaining > 0 ? "is NOT" : "is"));
        stop = true;
        break;
      default:
        loop.DispatchMessage(message);
        break;
    }
    if (giveUp) ready = false;
    if (stop || giveUp) break;
  }
  // Quit and the session messages leave the loop with the timer still set.
  if (timer != 0) loop.KillTimer(0, timer);
  if (ready) {
    log_->Write("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding");
    return true;
  }
  log_->Write("AutoFwDl Device eligible for upgrade, but indicates not Ready, no action taken");
  return false;
}

bool AutoFwDl::DisplayDialog() {
  CAutoFwDlDlg dialog(*app_, this);
  if (current_ != nullptr) {
    // busytime is in minutes, with "." as the decimal point.
    const int seconds = TruncateToInt32(ReadDecimal(current_->busytime) * 60.0);
    // Mode 1 selects the firmware texts. With 0 calibration seconds the dialog begins with the
    // programming time and calls download() at once, which does nothing for this job. A busytime
    // of "2.5" gives 150 seconds.
    dialog.setParameters(1, seconds, 0, productName_, connection_);
  }
  // Ownership moves to the dialog, which releases the inhibitor when its bar is full; inhibitor_
  // is empty from here on. This must come before DoModal, which returns only after the dialog has
  // closed.
  dialog.HoldShutdownInhibitor(std::move(inhibitor_));
  const int result = dialog.DoModal();
  if (result == CAutoFwDlDlg::kClosed) {
    log_->Write("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button. (normal)");
  } else if (result == CAutoFwDlDlg::kEscaped) {
    log_->Write("AutoFwDl- DisplayDialog - Dialog abnormally dismissed with nonexistent Cancel Button.");
  }
  return false;
}
