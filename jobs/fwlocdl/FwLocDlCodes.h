#pragma once
// The result codes of the firmware and localization download. Every path of
// the job ends in one of them; showErrorMsg turns it into the user's message.
namespace fwloc {

inline constexpr int kSuccess = 0;
inline constexpr int kSectionNotLoaded = 2;
inline constexpr int kRegistryFailed = 3;
inline constexpr int kPrinterNotInSpooler = 4;
inline constexpr int kSendFailed = 8;          // the spooler did not take the data
inline constexpr int kDocumentNotRead = 9;
inline constexpr int kWriteBackFailed = 10;    // the printer refused the settings
inline constexpr int kPackagingFailed = 11;
inline constexpr int kPrinterNotReady = 12;
inline constexpr int kNotOnNetwork = 13;
inline constexpr int kNoInstalledPrinter = 17;  // no printer uses the driver
inline constexpr int kDownloadRunning = 18;     // another instance is sending
inline constexpr int kNoDateCodes = 19;
inline constexpr int kNoCommunication = 20;     // first read failed on USB or file
inline constexpr int kNoMatchingDownload = 21;
inline constexpr int kRediscovered = 93;        // read after finding the printer again
inline constexpr int kCalibrating = 94;
inline constexpr int kNothingApplied = 95;
inline constexpr int kAnotherInstance = 96;
inline constexpr int kFirmwareNewer = 97;
inline constexpr int kPasswordSet = 98;
inline constexpr int kSelectionCancelled = 99;

}  // namespace fwloc
