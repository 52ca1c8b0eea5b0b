/*
 * Names the numbers that the code passes to CDownloaderApp::LoadText, which hands them to the
 * current text source. A loaded resource library replaces the program's catalogue as a whole, so a
 * number has to stand for the same text in both, and one that the library lacks gives an empty
 * text instead of the English one.
 */
#pragma once
// Numbers of the catalogue texts that the code names.
namespace text {
inline constexpr int kAboutMenuItem = 101;
inline constexpr int kSocketsInitFailed = 103;
inline constexpr int kDoNotTouch = 105;
inline constexpr int kPrinterWillRestart = 106;
inline constexpr int kTakesMinutes = 107;
inline constexpr int kThankYou = 108;
inline constexpr int kLanguageSettingsUpdating = 122;
inline constexpr int kTakesSeconds = 123;
inline constexpr int kDeviceHeading = 125;
inline constexpr int kTestPageAfterCalibration = 130;
inline constexpr int kFailureToPrintTryAgain = 131;
// GetErrorText falls back to this when the system's text for a code is empty.
inline constexpr int kUnknownError = 133;
inline constexpr int kSelectAPrinter = 220;
inline constexpr int kCancel = 221;
inline constexpr int kPortOrAddressHeading = 232;
inline constexpr int kDeviceIdHeading = 233;
inline constexpr int kRestartThenClose = 240;
inline constexpr int kFailureToPrintTurnOff = 246;
inline constexpr int kTestPageSent = 248;
inline constexpr int kNetworkPrinterNotFound = 249;
inline constexpr int kTestPage = 251;
// Also the caption of each box that ShowFrameworkMessageBox opens.
inline constexpr int kPrinterUpdateTitle = 253;
inline constexpr int kPrintTestPageTitle = 254;
inline constexpr int kUpdateInProgress = 255;
inline constexpr int kClose = 256;
inline constexpr int kSettingsAndFirmwareUpdating = 259;
inline constexpr int kFirmwareUpdating = 261;
inline constexpr int kPrinterUpdating = 262;
inline constexpr int kNext = 265;
inline constexpr int kVersion = 271;
inline constexpr int kLegalNotice = 272;
inline constexpr int kUsbPrinterNotReachable = 276;
inline constexpr int kHostnameHeading = 282;
}  // namespace text
