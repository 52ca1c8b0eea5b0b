/*
 * Reads a file in chunks, checking the size as it grows.
 */
#include "platform/dom/DocumentFileBytes.h"

#include <fstream>

namespace platform {

bool ReadDocumentFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot open the file";
    return false;
  }
  char chunk[65536];
  // The last, shorter chunk makes read fail yet still delivers bytes, so gcount decides whether to
  // go on.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxDocumentFileBytes) {
      reason = "file too large";
      return false;
    }
  }
  // Tells a read error from the ordinary end of the file.
  if (in.bad()) {
    reason = "cannot read the file";
    return false;
  }
  return true;
}

}  // namespace platform
