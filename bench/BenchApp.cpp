#include "bench/BenchApp.h"

#include <filesystem>

BenchApp::BenchApp(const std::string& executableFolder) {
  fake_.system.executablePath = (std::filesystem::path(executableFolder) / "downloader").string();
  platform::Platform services = fake_.services;
  services.spooler = &spooler_;
  services.loop = &loop_;  // CUPS follows the job in real time
  app_ = std::make_unique<CDownloaderApp>(services, std::vector<std::string>{"downloader"});
  app_->InitInstance();
}
