// Text exchanged with the printer in the system's ANSI code page.
#include <windows.h>

#include <climits>

#include "platform/text/LocaleText.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

bool PassesUnchanged(std::string_view text) {
  // A UTF-8 code page needs nothing; nor does text beyond what one call takes.
  return ::GetACP() == CP_UTF8 || text.empty() || text.size() > INT_MAX / 2;
}

}  // namespace

std::string LocaleBytesToUtf8(std::string_view bytes) {
  if (PassesUnchanged(bytes)) return std::string(bytes);
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::string(bytes);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
  return FromWide(wide);
}

std::string Utf8ToLocaleBytes(std::string_view utf8) {
  if (PassesUnchanged(utf8)) return std::string(utf8);
  const std::wstring wide = ToWide(utf8);
  const int size = static_cast<int>(wide.size());
  // Characters the code page cannot hold become "?".
  const int length = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, "?", nullptr);
  if (length <= 0) return std::string(utf8);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, bytes.data(), length, "?", nullptr);
  return bytes;
}

}  // namespace platform
