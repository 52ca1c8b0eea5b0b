#include "platform/dom/DocumentFileBytes.h"

#include "platform/system/InputFile.h"

namespace platform {

bool ReadDocumentFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  // Opened without waiting: a FIFO or a device at the name is refused at once.
  InputFile in(path);
  if (!in.IsRegular()) {
    reason = in.Kind() == InputFileKind::Folder       ? "the name is a folder, not a file"
             : in.Kind() == InputFileKind::NotRegular ? "not a regular file (a FIFO, a device or a socket)"
                                                      : "cannot open the file";
    return false;
  }
  if (in.Size() > kMaxDocumentFileBytes) {
    reason = "file too large";
    return false;
  }
  char chunk[65536];
  for (;;) {
    const std::optional<std::size_t> got = in.Read(chunk, sizeof chunk);
    if (!got) {
      reason = "cannot read the file";
      return false;
    }
    if (*got == 0) return true;
    bytes.append(chunk, *got);
    if (bytes.size() > kMaxDocumentFileBytes) {
      reason = "file too large";
      return false;
    }
  }
}

}  // namespace platform
