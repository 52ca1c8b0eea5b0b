#pragma once
// Test double of the system services: fixed answers that a test sets, the
// debugger output and the log file kept in memory.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/SystemServices.h"

namespace platform {

class FakeSystemServices : public SystemServices {
 public:
  std::string executablePath = "/opt/corvane/downloader";
  std::optional<std::string> temporaryDirectory = "/tmp/fake/";
  DateTime utcNow{2026, 12, 15, 6, 30, 0};
  std::string localDateTimeText = "12/15/26 07:30:00";
  int lastError = 0;
  std::map<int, std::string> errorTexts{{0, "Success"}, {2, "No such file or directory"}};
  std::map<std::string, std::string> environment;
  OsVersionInfo versionInfo;
  bool logFileOpens = true;
  bool networkingStarts = true;

  // What reached the debugger output, one entry per line.
  std::vector<std::string> debugLines;
  // Contents of every log file opened, by path (bytes as written).
  std::shared_ptr<std::map<std::string, std::string>> files =
      std::make_shared<std::map<std::string, std::string>>();

  std::string ExecutablePath() override { return executablePath; }
  std::optional<std::string> TemporaryDirectory() override { return temporaryDirectory; }
  DateTime UtcNow() override { return utcNow; }
  std::string LocalDateTimeText() override { return localDateTimeText; }
  void DebugOutput(std::string_view line) override { debugLines.emplace_back(line); }
  int LastError() override { return lastError; }
  std::string ErrorText(int code) override {
    auto it = errorTexts.find(code);
    return it == errorTexts.end() ? std::string() : it->second;
  }
  std::optional<std::string> Environment(std::string_view name) override {
    auto it = environment.find(std::string(name));
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  OsVersionInfo VersionInfo() override { return versionInfo; }
  bool StartNetworking() override { return networkingStarts; }
  std::unique_ptr<AppendOnlyFile> OpenLogFile(const std::string& path) override;
};

}  // namespace platform
