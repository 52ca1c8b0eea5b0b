#pragma once
// The printer selection dialog: the installed printers of a driver, of which
// the user chooses one.
class CDownloaderApp;

class CDeviceSelection {
 public:
  explicit CDeviceSelection(CDownloaderApp& app);
  // 1 for OK, 2 for Cancel.
  int DoModal();

 private:
  CDownloaderApp& app_;
};
