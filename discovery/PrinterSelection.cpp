// The printer the user chooses among the installed printers of a driver.
#include "app/CDownloaderApp.h"
#include "discovery/CDeviceSelection.h"

namespace {

constexpr int kSelected = 0;
constexpr int kNoPrinterForTheDriver = 17;
constexpr int kCancelled = 99;

}  // namespace

// Returns 0 when a printer was chosen, 17 when the driver has none installed and 99 on Cancel. The
// connection is written only in the first case, so after 17 or 99 it still holds the caller's
// values.
int CDownloaderApp::GetSelectedPrinterData(const std::string& driverName, PrinterConnection& connection) {
  installedDeviceCount = GetInstalledPrinters(driverName);
  if (installedDeviceCount == 0) {
    log_->Write("Downloader- GetSelectedPrinterData - No (%s) devices found in the registry.", driverName);
    return kNoPrinterForTheDriver;
  }
  log_->Write("Downloader- GetSelectedPrinterData - %i device(s) found. Show selection dialog.",
              static_cast<int>(installedDeviceCount));
  CDeviceSelection dialog(*this);
  if (dialog.DoModal() == CDeviceSelection::kOk) {
    connection.printerName = dialog.m_strModel;
    // The dialog gives one address text, and it fills both port and ipAddress.
    connection.port = dialog.m_strAddress;
    connection.ipAddress = dialog.m_strAddress;
    connection.macAddress = dialog.m_strDeviceID;
    connection.hostName = dialog.m_strHostname;
    log_->Write("Downloader- GetSelectedPrinterData: Device selected: [%s]", connection.printerName);
    // The type is worked out from the device ID, so macAddress must be assigned before this line.
    connection.ioType = CDeviceSelection::IoTypeOfDeviceId(connection.macAddress);
    return kSelected;
  }
  log_->Write("Downloader- GetSelectedPrinterData - the user pressed Cancel on the Select Device dialog.");
  return kCancelled;
}
