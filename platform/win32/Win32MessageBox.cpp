#include "platform/win32/Win32MessageBox.h"

#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

constexpr WORD kApplicationIcon = 128;

}  // namespace

int ShowWin32MessageBox(void* instance, const MessageBoxRequest& request) {
  const std::wstring text = ToWide(request.text);
  const std::wstring caption = ToWide(request.caption);
  MSGBOXPARAMSW box{};
  box.cbSize = sizeof(box);
  box.hwndOwner = nullptr;
  box.hInstance = static_cast<HINSTANCE>(instance);
  box.lpszText = text.c_str();
  box.lpszCaption = caption.c_str();
  box.dwStyle = MB_OK;
  if (request.icon == MessageBoxIcon::Warning) {
    box.dwStyle |= MB_ICONWARNING;
  } else {
    box.dwStyle |= MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(kApplicationIcon);
  }
  if (request.rightToLeft) box.dwStyle |= MB_RIGHT | MB_RTLREADING;
  box.dwContextHelpId = request.helpContext;
  box.lpfnMsgBoxCallback = nullptr;
  box.dwLanguageId = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
  return ::MessageBoxIndirectW(&box);
}

}  // namespace platform
