/*
 * Converts between the program's UTF-8 and the system's wide text, and fetches system messages
 * through the same conversion. Both directions go through a char16_t string, copied unit by unit.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

#include "platform/text/TextConversion.h"

// The copies below rely on this: with a wider wchar_t, surrogate pairs would end up as two
// separate characters.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16 code units on Windows");

namespace platform {

std::wstring ToWide(std::string_view utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string FromWide(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The call allocates the buffer itself, so it is passed the address of the pointer. Inserts such
  // as %1 stay in the text, because no arguments are given for them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  // Has to be made before the buffer is freed, since `text` only points into it.
  std::string result = FromWide(text);
  ::LocalFree(buffer);
  return result;
}

}  // namespace platform
