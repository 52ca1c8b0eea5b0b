#include "jobs/autofwdl/AutoFwDl.h"

#include "app/CDownloaderApp.h"

AutoFwDl::AutoFwDl(CDownloaderApp& app) : app_(&app), log_(app.Log()) {}

bool AutoFwDl::start(std::string xml) {
  log_->Write("AutoFwDl-start - job received (%d characters)", static_cast<int>(xml.size()));
  return false;
}
