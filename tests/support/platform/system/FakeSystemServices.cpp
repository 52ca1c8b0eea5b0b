/*
 * Keeps log files as strings in a map shared between the fake and the files it opens. Reopening a
 * path keeps its earlier contents, and appends continue after them.
 */
#include "tests/support/platform/system/FakeSystemServices.h"

namespace platform {
namespace {

class MemoryAppendFile : public AppendOnlyFile {
 public:
  MemoryAppendFile(std::shared_ptr<std::map<std::string, std::string>> files, std::string path)
      : files_(std::move(files)), path_(std::move(path)) {}
  bool Append(std::string_view bytes) override {
    (*files_)[path_].append(bytes);
    return true;
  }

 private:
  // Shared ownership keeps the map alive for a file that outlasts the fake.
  std::shared_ptr<std::map<std::string, std::string>> files_;
  std::string path_;
};

}  // namespace

std::unique_ptr<AppendOnlyFile> FakeSystemServices::OpenLogFile(const std::string& path) {
  if (!logFileOpens) return nullptr;
  (*files)[path];
  return std::make_unique<MemoryAppendFile>(files, path);
}

}  // namespace platform
