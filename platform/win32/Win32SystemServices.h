#pragma once
// The system services of the Windows program.
#include "platform/system/SystemServices.h"

namespace platform {

class Win32SystemServices : public SystemServices {
 public:
  Win32SystemServices() = default;
  ~Win32SystemServices() override;
  Win32SystemServices(const Win32SystemServices&) = delete;
  Win32SystemServices& operator=(const Win32SystemServices&) = delete;

  std::string ExecutablePath() override;
  // The user's temporary folder, with its trailing backslash.
  std::optional<std::string> TemporaryDirectory() override;
  DateTime UtcNow() override;
  std::string LocalDateTimeText() override;
  void DebugOutput(std::string_view line) override;
  int LastError() override;
  std::string ErrorText(int code) override;
  std::optional<std::string> Environment(std::string_view name) override;
  OsVersionInfo VersionInfo() override;
  // Windows Sockets 2.2; given back when this object goes.
  bool StartNetworking() override;
  // The log file, shared with other processes that append to it. Null for a
  // folder, a link or another reparse point planted at its name, or a file
  // with more than one name.
  std::unique_ptr<AppendOnlyFile> OpenLogFile(const std::string& path) override;

 private:
  bool networking_ = false;
};

}  // namespace platform
