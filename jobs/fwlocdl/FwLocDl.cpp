#include "jobs/fwlocdl/FwLocDl.h"

#include <algorithm>
#include <optional>

#include "app/CDownloaderApp.h"
#include "app/InstanceMutexes.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "device/CDeviceInfo.h"
#include "discovery/RegistryKeys.h"
#include "jobs/fwlocdl/FwLocDlCodes.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"

namespace {

constexpr char kConfigurationPage[] = "/DevMgmt/ProductConfigDyn.xml";
constexpr char kCapabilitiesPage[] = "/DevMgmt/ProductConfigCap.xml";
constexpr char kStatusPage[] = "/DevMgmt/ProductStatusDyn.xml";
constexpr std::string_view kPasswordSetFeature = "passwordSetMode";

// Only a to z are changed, so the result does not depend on the locale of the machine.
std::string AsciiUpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool Contains(const std::vector<std::string>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

FwLocDl::FwLocDl(CDownloaderApp& app) : log_(app.Log()), application_(&app) {}

bool FwLocDl::start(std::string xml) {
  const int code = startImpl(std::move(xml));
  log_->Write("FwLocDl ********  FwLocDl startImpl exited  *******");
  application_->Report().Result(code);
  if (code == fwloc::kAnotherInstance) application_->Report().JobNotStarted("another copy of the program runs this job");
  return showErrorMsg(code);
}

int FwLocDl::startImpl(std::string xml) {
  log_->Write("FwLocDl ********  FwLocDl startImpl  *******");
  if (!manifest.Load_XML_Buffer(xml)) {
    log_->Write("FwLocDl -startImpl - Loading of XML buffer failed.");
    return fwloc::kSectionNotLoaded;
  }
  log_->Write("FwLocDl -startImpl - XML buffer successfully loaded.");

  mode = manifest.mode;
  if (const std::string& given = application_->Settings().mode; !given.empty()) mode = AsciiUpperCase(given);

  if (mode == kModeUiTesting) {
    RunTestWalkThrough();
    return fwloc::kSuccess;
  }

  if (const int mutex = TakeInstanceMutex(); mutex != kMutexCreated) return mutex;

  if (mode == kModeFirewall) {
    CDeviceInfo device(*application_);
    device.Access_Network();
    return fwloc::kSuccess;
  }

  if (const std::optional<int> ending = FindPrinter()) return *ending;

  application_->Report().Printer(connection);
  if (!application_->EnumeratePrinters(connection.printerName)) {
    log_->Write("FwLocDl -startImpl - EnumeratePrinters failed");
    if (connection.ioType != IO_FILE) return fwloc::kPrinterNotInSpooler;
  }

  const int reached = application_->TryToCommunicateWithDevice(connection, kConfigurationPage, &configuration);
  if (reached == fwloc::kRediscovered) {
    application_->printerRediscovered = true;
  } else if (reached != 0) {
    log_->Write("FwLocDl -startImpl - Discovery failure %d", reached);
    return reached;
  }
  log_->Write("FwLocDl -startImpl %s", configuration.Summary());
  application_->Report().Printer(connection);
  if (!configuration.makeAndModel.empty()) application_->Report().Model(TrimWhiteSpace(configuration.makeAndModel));
  if (!configuration.firmwareDate.empty()) application_->Report().FirmwareBefore(configuration.firmwareDate);

  if (Contains(configuration.enabledFeatures, kPasswordSetFeature)) {
    log_->Write("FwLocDl -startImpl Password set!");
    return fwloc::kPasswordSet;
  }

  if (!FindDownloadNode()) {
    log_->Write("FwLocDl -startImpl - No matching Download node for makeAndModel found %s.",
                configuration.makeAndModel);
    return fwloc::kNoMatchingDownload;
  }

  if (!application_->GetFWDateCodes(configuration.firmwareDate, chosenDownload.firmware.dateCode,
                                    chosenDownload.firmware.fileName, deviceDateCode, fileDateCode)) {
    log_->Write("FwLocDl -startImpl - Unable to get FW date codes.");
    return fwloc::kNoDateCodes;
  }

  const bool firmwareNeeded =
      deviceDateCode < fileDateCode || (deviceDateCode > fileDateCode && manifest.allowDowngrade);
  if (firmwareNeeded) {
    firmwareToSend = &chosenDownload.firmware;
    log_->Write("FwLocDl -startImpl - Firmware needs to be updated with file [%s].", firmwareToSend->fileName);
    log_->Write("FwLocDl -startImpl - Setting default localization.");
    if (!configuration.availableLanguages.empty()) FindLocalization(configuration.availableLanguages.back());
  }

  if (!application_->ReadXMLFile(connection, kCapabilitiesPage, &capabilities)) {
    log_->Write("FwLocDl -startImpl - ReadXMLFile ProductConfgCap failed");
    return fwloc::kDocumentNotRead;
  }
  log_->Write("FwLocDl -startImpl %s", capabilities.Summary());
  if (!application_->ReadXMLFile(connection, kStatusPage, &status)) {
    log_->Write("FwLocDl -startImpl - ReadXMLFile failed");
    return fwloc::kDocumentNotRead;
  }
  log_->Write("FwLocDl -startImpl %s", status.Summary());

  if (status.statusCategory == kStatusCalibrating) {
    log_->Write("FwLocDl -startImpl - Device is calibrating");
    if (mode == kModeStandalone) return fwloc::kCalibrating;
  }

  if (ShowLanguageDialog()) {
    if (const std::optional<int> ending = OpenLanguageDialog()) return *ending;
  }
  return SendPrintJob();
}

int FwLocDl::TakeInstanceMutex() {
  std::string failure;
  const int created = CreateInstanceMutex(*application_->Platform().mutexes,
                                          application_->Platform().system->VersionInfo(), kFwLocMutex, true,
                                          &failure);
  if (created != kMutexCreated && created != kMutexExisted) {
    log_->Write("FwLocDl -startImpl %s mutex cannot be created: %s", std::string(kFwLocMutex), failure);
  }
  if (created == kMutexExisted) {
    log_->Write("FwLocDl -startImpl %s mutex exists.", std::string(kFwLocMutex));
    // The other instance's window comes to the front; it may not be up yet
    // at the first look.
    const std::string title = application_->LoadText(text::kPrinterUpdateTitle);
    platform::Ui& ui = *application_->Platform().ui;
    const bool found = ui.BringWindowToForeground(title) || ui.BringWindowToForeground(title);
    if (found) {
      log_->Write("FwLocDl -startImpl - window [%s] of the other instance brought to the foreground.", title);
    } else {
      // (The user interface has logged why, when it found the window.)
      log_->Write("FwLocDl -startImpl - window [%s] of the other instance not found or not brought to the foreground.",
                  title);
    }
    return fwloc::kAnotherInstance;
  }
  return created;
}

// Stand-alone mode asks for the printer; the other modes take it from the registry, under the
// program's own key when the manifest names none. Both ways fill connection.
std::optional<int> FwLocDl::FindPrinter() {
  if (mode == kModeStandalone) {
    log_->Write("FwLocDl -startImpl - Calling GetSelectedPrinterData with driver name [%s].", manifest.driverName);
    const int selected = application_->GetSelectedPrinterData(manifest.driverName, connection);
    if (selected == fwloc::kSuccess) {
      log_->Write("FwLocDl -startImpl - GetSelectedPrinterData returned printerName[%s], Port[%s], ioType[%d], "
                  "IPaddress[%s], MAC[%s] HostName[%s].",
                  connection.printerName, connection.port, static_cast<int>(connection.ioType), connection.ipAddress,
                  connection.macAddress, connection.hostName);
      return std::nullopt;
    }
    // A cancelled selection ends the job without a message.
    if (selected == fwloc::kSelectionCancelled) return fwloc::kSuccess;
    log_->Write("FwLocDl -startImpl - GetSelectedPrinterData failed with code %d.", selected);
    return selected;
  }
  const std::string key =
      manifest.registryLocation.empty() ? std::string(kProgramRegistryKey) : manifest.registryLocation;
  if (!application_->ReadRegistryEntries(key, connection)) {
    log_->Write("FwLocDl -startImpl - ReadRegistryEntries failed");
    return fwloc::kRegistryFailed;
  }
  return std::nullopt;
}

// The first entry that lists the model wins, and the comparison is exact. The entry is copied, so
// later pointers refer to the job's own copy and not to the manifest; without a match
// chosenDownload keeps its former content.
bool FwLocDl::FindDownloadNode() {
  for (const tag_Download& download : manifest.downloads) {
    // The page's value may have white space around it, which would make the exact comparison fail.
    // Trimming again on later passes changes nothing.
    configuration.makeAndModel = TrimWhiteSpace(configuration.makeAndModel);
    if (Contains(download.models, configuration.makeAndModel)) {
      chosenDownload = download;
      return true;
    }
  }
  return false;
}

// The smart prompt mode opens the dialog only while the printer itself reports the generic product
// prompt.
bool FwLocDl::ShowLanguageDialog() const {
  return mode == kModeStandalone || mode == kModeAutoAlwaysPrompt ||
         (mode == kModeAutoSmartPrompt && status.statusCategory == kStatusGenericProductPrompt);
}

std::optional<int> FwLocDl::OpenLanguageDialog() {
  log_->Write("FwLocDl -startImpl Open SelectLangLocDlg");
  int dialogMode = SelectLangLocDlg::kSettingsOnly;
  if (mode == kModeStandalone) {
    // This repeats the date comparison without allowDowngrade: device 1300 against file 1200 gives
    // kFirmwareNewer even when a downgrade is allowed and firmwareToSend is set.
    dialogMode = deviceDateCode < fileDateCode    ? SelectLangLocDlg::kFirmwareOlder
                 : deviceDateCode == fileDateCode ? SelectLangLocDlg::kFirmwareEqual
                                                  : SelectLangLocDlg::kFirmwareNewer;
  }
  SelectLangLocDlg dialog(*application_, *this, dialogMode);
  const int endCode = dialog.DoModal();
  // An error met inside the dialog counts before the way it was closed, so it is not taken for a
  // plain OK or Cancel.
  if (dialog.resultCode != fwloc::kSuccess) return dialog.resultCode;
  if (endCode == SelectLangLocDlg::kIdOk) {
    log_->Write("FwLocDl -startImpl SelectLangLocDlg IDOK");
  } else if (endCode == SelectLangLocDlg::kIdCancel) {
    log_->Write("FwLocDl -startImpl SelectLangLocDlg IDCANCEL");
    // Cancel ends the job only in stand-alone mode. In the other modes the job goes on to
    // SendPrintJob, so firmware found necessary earlier is still sent.
    if (mode == kModeStandalone) {
      log_->Write("FwLocDl -startImpl SelectLangLocDlg IDCANCEL in stand alone. Application exit.");
      return fwloc::kSuccess;
    }
  }
  return std::nullopt;
}
