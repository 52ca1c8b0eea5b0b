// Stands in for the printer selection until it exists: no printer is ever
// listed.
#include "app/CDownloaderApp.h"
#include "discovery/CDeviceSelection.h"

CDeviceSelection::CDeviceSelection(CDownloaderApp& app) : app_(app) {}

int CDeviceSelection::DoModal() {
  static_cast<void>(app_);
  return 2;
}

int CDownloaderApp::GetSelectedPrinterData(const std::string& driverName, PrinterConnection& /*connection*/) {
  log_->Write("Downloader- GetSelectedPrinterData - No (%s) devices found in the registry.", driverName);
  return 17;
}
