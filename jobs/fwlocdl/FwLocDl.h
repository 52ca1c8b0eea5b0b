#pragma once
#include <string>

#include "app/DownloaderTool.h"

class CDebug;
class CDownloaderApp;

class FwLocDl : public DownloaderTool {
 public:
  explicit FwLocDl(CDownloaderApp& app);
  bool start(std::string xml) override;
  int download() override { return 0; }

 private:
  CDownloaderApp* app_;
  CDebug* log_;
};
