// How the job ends: the user's message for its result, and the manifest's
// follow-up program.
#include "app/CDownloaderApp.h"
#include "app/SharedTexts.h"
#include "app/TextNumbers.h"
#include "app/TextPlaceholders.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/FwLocDlCodes.h"

namespace {

// Catalogue texts of the job's messages.
constexpr int kNoInstalledPrinterText = 129;
constexpr int kTryAgainText = 132;
constexpr int kTurnPrinterOffText = 247;
constexpr int kNetworkPrinterNotFoundText = 249;
constexpr int kPasswordSetText = 257;
constexpr int kFirmwareNewerText = 264;
constexpr int kNothingAppliedText = 275;
constexpr int kUsbPrinterNotReachableText = 276;
constexpr int kCalibratingText = 279;
constexpr int kIncompatiblePrinterText = 283;

// The message for a result code, and what its "[#s]" stands for.
enum class Value { None, FirmwareDate, PrinterFamily };
struct Message {
  int text;
  Value value;
};

// Codes 6 to 10 and 12 share one text, so code 7 gives text 247 with nothing to fill in. A code
// without a case here still gets a message, the general one of text 132.
Message MessageFor(int code) {
  switch (code) {
    case fwloc::kCalibrating: return {kCalibratingText, Value::None};
    case fwloc::kNothingApplied: return {kNothingAppliedText, Value::None};
    case fwloc::kFirmwareNewer: return {kFirmwareNewerText, Value::FirmwareDate};
    case fwloc::kPasswordSet: return {kPasswordSetText, Value::None};
    case fwloc::kNoMatchingDownload: return {kIncompatiblePrinterText, Value::PrinterFamily};
    case 6: case 7: case 8: case 9: case 10: case 12: return {kTurnPrinterOffText, Value::None};
    case fwloc::kNotOnNetwork: return {kNetworkPrinterNotFoundText, Value::None};
    case fwloc::kNoInstalledPrinter: return {kNoInstalledPrinterText, Value::PrinterFamily};
    case fwloc::kNoCommunication: return {kUsbPrinterNotReachableText, Value::None};
    default: return {kTryAgainText, Value::None};
  }
}

}  // namespace

// Returns true when no message was shown and false once the user has closed the box. The code is
// logged first, so it is on record in the modes that show nothing too.
bool FwLocDl::showErrorMsg(int code) {
  log_->Write("FwLocDl -showErrorMsg - errorCode %d, mode %s.", code, mode);
  if (mode != kModeStandalone && mode != kModeUiTesting) return true;
  // Success and a second running instance end without a message even in the modes that show one.
  if (code == fwloc::kSuccess || code == fwloc::kAnotherInstance) return true;
  const Message message = MessageFor(code);
  std::string text = application_->LoadText(message.text);
  // The date comes from the printer's configuration document and the family from the manifest, so
  // both must be loaded before a code that names them is shown. The other texts go out as the
  // catalogue has them.
  if (message.value == Value::FirmwareDate) text = FillValuePlaceholder(text, configuration.firmwareDate);
  if (message.value == Value::PrinterFamily) text = FillValuePlaceholder(text, manifest.printerFamily);
  application_->ShowMessageBox(text, application_->LoadText(text::kPrinterUpdateTitle));
  return false;
}

// The follow-up program starts when the job object goes, whatever the result was, unless the mode
// is standalone or the manifest names no command. The application object and the log must outlive
// the job, as both are used here.
FwLocDl::~FwLocDl() {
  if (mode != kModeStandalone && !manifest.cmdLine.empty()) application_->DownloaderCreateProcess(manifest.cmdLine);
  log_->Write("FwLocDl -Destructor");
}
