#pragma once
// Asks a printer for its configuration document through the program's own
// channel (HTTP on port 8080, or the USB channel library) and document
// classes; the exchanges go to downloader-setup's log.
#include <string>

#include "discovery/PrinterConnection.h"

class CDownloaderApp;

namespace setup {

class PrinterProbe {
 public:
  struct Answer {
    bool answered = false;
    std::string model;         // dd:MakeAndModel
    std::string firmwareDate;  // eight digits
  };

  // The application object must have its log open.
  explicit PrinterProbe(CDownloaderApp& app) : app_(app) {}

  Answer Ask(const PrinterConnection& connection) const;

 private:
  CDownloaderApp& app_;
};

}  // namespace setup
