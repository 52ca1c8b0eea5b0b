// The Internet client keeps the texts of its own error codes in its library,
// not in the system's message table.
#include "platform/win32/InternetHandle.h"

#include <string_view>

#include "platform/win32/WideText.h"

namespace platform {

std::string InternetErrorText(unsigned long code) {
  const HMODULE client = ::GetModuleHandleW(L"wininet.dll");
  if (client == nullptr || code < INTERNET_ERROR_BASE || code > INTERNET_ERROR_LAST) return SystemErrorText(code);
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        client, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return SystemErrorText(code);
  std::wstring_view text(buffer, length);
  text = text.substr(0, text.find_first_of(L"\r\n"));
  while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
  std::string result = FromWide(text);
  ::LocalFree(buffer);
  return result;
}

}  // namespace platform
