#include "platform/win32/Win32MessageBox.h"

#include <windows.h>
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <atomic>
#include <string>
#include <thread>

#include "platform/loop/ModalLoop.h"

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

int ShowWin32MessageBoxOnLoop(void* instance, const MessageBoxRequest& request, MessageLoop& loop) {
  bool finished = false;
  // A window of the loop stands for the box: the box's end is a message to
  // it, which wakes the loop from its wait.
  const WindowId self = loop.RegisterWindow([&finished](const Message& message) {
    if (message.type == MessageType::Command) finished = true;
    return true;  // the box never stands in the way of the session's end
  });
  std::atomic<bool> closed{false};
  std::atomic<DWORD> boxThread{0};
  int result = 0;
  std::thread box([&] {
    boxThread = ::GetCurrentThreadId();
    result = ShowWin32MessageBox(instance, request);
    closed = true;
    loop.PostMessage(Message{MessageType::Command, self, 1, false});
  });
  RunModalLoopKeepingOthers(loop, finished);
  // A Quit came first: the box's own modal loop ends on WM_QUIT (also one
  // that arrives before the box is up).
  while (!closed) {
    if (const DWORD thread = boxThread) ::PostThreadMessageW(thread, WM_QUIT, 0, 0);
    ::Sleep(10);
  }
  box.join();
  loop.UnregisterWindow(self);
  return result;
}

}  // namespace platform
