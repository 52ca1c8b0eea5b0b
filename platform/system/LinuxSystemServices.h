/*
 * Declares the system services for Linux; the class has no data members, so answers come from
 * process and system state, not from the instance.
 */
#pragma once
#include "platform/system/SystemServices.h"

namespace platform {

class LinuxSystemServices : public SystemServices {
 public:
  std::string ExecutablePath() override;
  std::optional<std::string> TemporaryDirectory() override;
  DateTime UtcNow() override;
  std::string LocalDateTimeText() override;
  void DebugOutput(std::string_view line) override;
  // Read it right after the failing call, before another call changes errno.
  int LastError() override;
  std::string ErrorText(int code) override;
  std::optional<std::string> Environment(std::string_view name) override;
  OsVersionInfo VersionInfo() override;
  bool StartNetworking() override { return true; }
  std::unique_ptr<AppendOnlyFile> OpenLogFile(const std::string& path) override;
};

}  // namespace platform
