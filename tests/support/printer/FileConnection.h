#pragma once
// A printer reached through files in the current folder: its registry lines,
// and a guard that makes a folder current for as long as it lives, however
// the test ends.
#include <filesystem>

inline constexpr char kFileConnectionRegistry[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n\"Port\"=\"FILE:\"\r\n\"PrinterName\"=\"Nobody\"\r\n"
    "\"ConnectionType\"=\"file\"\r\n";

class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
  ~ScopedCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
};
