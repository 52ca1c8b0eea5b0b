#pragma once
#include <string>

#include "app/DownloaderTool.h"

class CDebug;
class CDownloaderApp;

class AutoFwDl : public DownloaderTool {
 public:
  explicit AutoFwDl(CDownloaderApp& app);
  bool start(std::string xml) override;
  int download() override { return 0; }

 private:
  CDownloaderApp* app_;
  CDebug* log_;
};
