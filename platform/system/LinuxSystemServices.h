#pragma once
#include <string>
#include <utility>

#include "platform/system/SystemServices.h"

namespace platform {

class LinuxSystemServices : public SystemServices {
 public:
  // `tempRoot`: the machine's shared temporary folder.
  explicit LinuxSystemServices(std::string tempRoot = "/tmp") : tempRoot_(std::move(tempRoot)) {}

  std::string ExecutablePath() override;
  std::optional<std::string> TemporaryDirectory() override;
  DateTime UtcNow() override;
  std::string LocalDateTimeText() override;
  void DebugOutput(std::string_view line) override;
  int LastError() override;
  std::string ErrorText(int code) override;
  std::optional<std::string> Environment(std::string_view name) override;
  OsVersionInfo VersionInfo() override;
  bool StartNetworking() override { return true; }
  std::unique_ptr<AppendOnlyFile> OpenLogFile(const std::string& path) override;
  void TerminalNote(std::string_view line) override;

 private:
  std::string tempRoot_;
};

}  // namespace platform
