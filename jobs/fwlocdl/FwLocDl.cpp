#include "jobs/fwlocdl/FwLocDl.h"

#include "app/CDownloaderApp.h"

FwLocDl::FwLocDl(CDownloaderApp& app) : app_(&app), log_(app.Log()) {}

bool FwLocDl::start(std::string xml) {
  log_->Write("FwLocDl-start - job received (%d characters)", static_cast<int>(xml.size()));
  return false;
}
