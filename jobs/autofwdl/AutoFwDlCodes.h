#pragma once
// How the automatic firmware update ends. The numbers are those of the
// firmware and localization download where the two jobs end alike.
namespace autofw {

inline constexpr int kSent = 0;  // firmware sent, the dialog followed the printer
inline constexpr int kSectionNotLoaded = 2;
inline constexpr int kRegistryFailed = 3;
inline constexpr int kPrinterNotInSpooler = 4;
inline constexpr int kSendFailed = 8;
inline constexpr int kDocumentNotRead = 9;
inline constexpr int kPrinterNotReady = 12;
inline constexpr int kNoDateCodes = 19;        // no or unreadable datecodes
inline constexpr int kModelNotListed = 21;     // the manifest has nothing for the model
inline constexpr int kNoModel = 22;            // the printer gave no make and model
inline constexpr int kFirmwareNotOlder = 97;   // nothing to send

}  // namespace autofw
