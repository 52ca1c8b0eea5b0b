#pragma once
// The program's application object as the benchmarks run it: the test
// platform, except that the spooler is the real CUPS client (reaching the
// scheduler that CUPS_SERVER names), and the executable placed in a folder of
// the benchmark so that files "beside the program" can be sent.
#include <memory>
#include <string>

#include "app/CDownloaderApp.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/spooler/CupsSpooler.h"
#include "tests/support/platform/FakePlatform.h"

class BenchApp {
 public:
  explicit BenchApp(const std::string& executableFolder);
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;

  CDownloaderApp& App() { return *app_; }

 private:
  platform::CupsSpooler spooler_;
  platform::SystemMessageLoop loop_;
  FakePlatform fake_;
  std::unique_ptr<CDownloaderApp> app_;
};
