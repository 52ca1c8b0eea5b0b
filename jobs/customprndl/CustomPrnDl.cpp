#include "jobs/customprndl/CustomPrnDl.h"

#include <algorithm>

#include "app/CDownloaderApp.h"
#include "app/InstanceMutexes.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "discovery/RegistryKeys.h"
#include "xml/MediaDyn.h"
#include "xml/ProductStatusDyn.h"

namespace {

// The codes of the job's steps.
enum Code {
  // startImpl also returns codes that TryToCommunicateWithDevice gives it, so MessageFor has to
  // deal with numbers that are not in this list.
  kSuccess = 0,
  kSectionNotLoaded = 2,
  kRegistryFailed = 3,
  kPrinterNotInSpooler = 4,
  kNoFileToSend = 5,
  kStatusNotRead = 6,
  kExitState = 7,
  kSendFailed = 8,
  kSentWhileWaiting = 15,
  kMutexFailed = 16,
  kFirmwareDownloadRunning = 18,
};

// The sizes are compared first because std::equal reads as many characters from b as a has. Only A
// to Z are folded, so other bytes must be identical.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Codes without a case of their own, such as 3 for the registry or 16 for the mutex, end in the
// default text, so a new code gets a message even before it is added here.
int MessageFor(int code) {
  switch (code) {
    case 0: return text::kTestPageSent;
    case 6: case 7: case 8: case 9: case 10: case 12: return text::kFailureToPrintTurnOff;
    case 15: return text::kTestPageAfterCalibration;
    case 17: return text::kNetworkPrinterNotFound;
    case 18: return text::kUpdateInProgress;
    case 20: return text::kUsbPrinterNotReachable;
    default: return text::kFailureToPrintTryAgain;
  }
}

}  // namespace

CustomPrnDl::CustomPrnDl(CDownloaderApp& app) : app_(&app), log_(app.Log()) {}

CustomPrnDl::~CustomPrnDl() { log_->Write("CustomPrnDl -Destructor"); }

bool CustomPrnDl::start(std::string xml) {
  const int code = startImpl(std::move(xml));
  app_->Report().Result(code);
  if (code == kFirmwareDownloadRunning) app_->Report().JobNotStarted("a firmware download is in progress");
  return showErrorMsg(code);
}

int CustomPrnDl::startImpl(std::string xml) {
  log_->Write("CustomPrnDl ********  CustomPrnDl startImpl  *******");
  if (!section_.Load_XML_Buffer(xml)) {
    log_->Write("CustomPrnDl -startImpl - Loading of XML buffer failed.");
    return kSectionNotLoaded;
  }
  log_->Write("CustomPrnDl -startImpl - XML buffer successfully loaded.");

  mode_ = section_.mode;
  if (!app_->Settings().mode.empty()) mode_ = app_->Settings().mode;
  if (mode_ == kModeUiTesting) {
    // Every message the job can show, then (from start) the success message.
    for (int code : {18, 6, 20, 13, 17, 15, 2}) showErrorMsg(code);
    return kSuccess;
  }

  platform::NamedMutexes& mutexes = *app_->Platform().mutexes;
  const platform::OsVersionInfo version = app_->Platform().system->VersionInfo();
  std::string failure;
  const int download = CheckInstanceMutex(mutexes, version, kFwLocDownloadMutex, true, &failure);
  if (download == kMutexExists) {
    log_->Write("CustomPrnDl -startImpl %s mutex exists. Exit.", std::string(kFwLocDownloadMutex));
    return kFirmwareDownloadRunning;
  }
  if (download == kMutexFailure) {
    log_->Write("CustomPrnDl -startImpl %s mutex cannot be checked: %s", std::string(kFwLocDownloadMutex), failure);
    return kMutexFailed;
  }
  const int own = CreateInstanceMutex(mutexes, version, kCustomPrintMutex, true, &failure);
  if (own == kMutexExisted) {
    log_->Write("CustomPrnDl -startImpl %s mutex exists. Continue.", std::string(kCustomPrintMutex));
  } else if (own == kMutexFailure) {
    log_->Write("CustomPrnDl -startImpl %s mutex cannot be created: %s", std::string(kCustomPrintMutex), failure);
    return kMutexFailed;
  }

  const std::string location =
      section_.registryLocation.empty() ? std::string(kProgramRegistryKey) : section_.registryLocation;
  if (!app_->ReadRegistryEntries(location, connection_)) {
    log_->Write("CustomPrnDl -startImpl - ReadRegistryEntries failed");
    return kRegistryFailed;
  }
  app_->Report().Printer(connection_);
  if (!app_->EnumeratePrinters(connection_.printerName)) {
    log_->Write("CustomPrnDl -startImpl - EnumeratePrinters failed");
    if (connection_.ioType != IO_FILE) return kPrinterNotInSpooler;
  }

  MediaDyn media;
  const int reached = app_->TryToCommunicateWithDevice(connection_, "/DevMgmt/MediaDyn.xml", &media);
  if (reached != 0 && reached != 93) return reached;
  app_->Report().Printer(connection_);
  log_->Write("%s", media.Summary());
  log_->Write("CustomPrnDl -startImpl default pageSize is [%s]", media.defaultMediaSizeName);

  if (!DetermineDownloadFiles(app_->Settings().lang, media.defaultMediaSizeName)) {
    log_->Write("CustomPrnDl -startImpl - DetermineDownloadFiles failed");
    return kNoFileToSend;
  }

  ProductStatusDyn status;
  if (!app_->ReadXMLFile(connection_, "/DevMgmt/ProductStatusDyn.xml", &status)) {
    log_->Write("CustomPrnDl -startImpl - ReadXMLFile ProductStatusDyn failed");
    return kStatusNotRead;
  }
  log_->Write("CustomPrnDl -startImpl %s", status.Summary());
  log_->Write("CustomPrnDl -startImpl - Device state [%s]", status.statusCategory);
  if (Contains(section_.exitStates, status.statusCategory)) {
    log_->Write("CustomPrnDl -startImpl - ExitState encountered");
    return kExitState;
  }
  const bool waiting = Contains(section_.waitStates, status.statusCategory);
  if (waiting) log_->Write("CustomPrnDl -startImpl - WaitState encountered");

  if (const int sent = DownloadFilesToPrinter(connection_); sent != kSuccess) {
    log_->Write("CustomPrnDl -startImpl - DownloadFilesToPrinter failed");
    return sent;
  }
  if (waiting) {
    log_->Write("CustomPrnDl -startImpl - Device in waiting state (most likely calibration)");
    return kSentWhileWaiting;
  }
  log_->Write("CustomPrnDl -startImpl end. SUCCESS.");
  return kSuccess;
}

// Language is compared without regard to case, page size exactly, and an entry without a page size
// fits every paper. For "de" and "A4", the entries "DE" with no size and "all" with "A4" are both
// taken, in the section's order, while "de" with "a4" is not.
bool CustomPrnDl::DetermineDownloadFiles(std::string language, std::string paperSize) {
  log_->Write("CustomPrnDl-DetermineDownloadFiles - language[%s] defaultPaperSize[%s]", language, paperSize);
  std::vector<std::string> found;
  std::string fallback;
  for (const tag_aDownloadFile& file : section_.downloadFiles) {
    const bool languageMatches = EqualIgnoringCase(file.language, language) || EqualIgnoringCase(file.language, "all");
    if (languageMatches && (file.pageSize.empty() || file.pageSize == paperSize)) {
      log_->Write("CustomPrnDl-DetermineDownloadFiles - found download file \"%s\" ", file.fileName);
      found.push_back(file.fileName);
    }
    // The last "default" entry with a matching name wins, and its page size is not looked at. It
    // is used only when the loop found nothing else.
    if (EqualIgnoringCase(file.language, "default")) fallback = file.fileName;
  }
  if (!found.empty()) {
    log_->Write("CustomPrnDl-DetermineDownloadFiles - done constructing list of Download Files.");
  } else {
    log_->Write("CustomPrnDl-DetermineDownloadFiles - List of Download Files is empty.");
    if (!fallback.empty()) {
      log_->Write("CustomPrnDl-DetermineDownloadFiles - adding default download file to list \"%s\" ", fallback);
      found.push_back(fallback);
    }
  }
  // The files are appended, so a second call adds to the list of the first. The return value
  // speaks only for this call's files.
  files_.insert(files_.end(), found.begin(), found.end());
  return !found.empty();
}

int CustomPrnDl::DownloadFilesToPrinter(PrinterConnection connection) {
  if (files_.empty()) {
    log_->Write("CustomPrnDl DownloadFilesToPrinter: Empty list of files to download.");
    return kNoFileToSend;
  }
  const std::string documentName = app_->LoadText(text::kTestPage);
  for (const std::string& file : files_) {
    uint64_t bytes = 0;
    // A page of no bytes would reach the printer as nothing at all: that is
    // no test page sent.
    if (!app_->SendPrintJob(connection.printerName, file, connection.ioType, documentName, &bytes)) {
      log_->Write("CustomPrnDl-DownloadFileToPrinter - SendPrintJob failed");
      return kSendFailed;
    }
    // A printer of the file connection is sent nothing.
    if (connection.ioType != IO_FILE) app_->Report().Sent("print-file", {file}, bytes);
  }
  return kSuccess;
}

// A box appears for every code, success included, which is what lets the test mode show its
// messages by calling this directly.
bool CustomPrnDl::showErrorMsg(int code) {
  log_->Write("CustomPrnDl -showErrorMsg - errorCode %d, mode %s.", code, mode_);
  app_->ShowMessageBox(app_->LoadText(MessageFor(code)), app_->LoadText(text::kPrintTestPageTitle));
  return code == kSuccess;
}
