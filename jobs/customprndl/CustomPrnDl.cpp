#include "jobs/customprndl/CustomPrnDl.h"

#include "app/CDownloaderApp.h"

CustomPrnDl::CustomPrnDl(CDownloaderApp& app) : app_(&app), log_(app.Log()) {}

bool CustomPrnDl::start(std::string xml) {
  log_->Write("CustomPrnDl-start - job received (%d characters)", static_cast<int>(xml.size()));
  return false;
}
