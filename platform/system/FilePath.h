#pragma once
// A file name of the program (UTF-8) as the standard library's file streams
// and file system calls take it. On Linux the bytes are the name as they
// stand; on Windows the name becomes UTF-16, so names outside the ANSI code
// page open too (invalid UTF-8 becomes U+FFFD, a name no file has).
#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "platform/text/TextConversion.h"
#endif

namespace platform {

inline std::filesystem::path FilePath(std::string_view utf8) {
#ifdef _WIN32
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  return std::filesystem::path(std::wstring(utf16.begin(), utf16.end()));
#else
  return std::filesystem::path(std::string(utf8));
#endif
}

}  // namespace platform
