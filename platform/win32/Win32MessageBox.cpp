#include "platform/win32/Win32MessageBox.h"

#include <windows.h>
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/loop/ModalLoop.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

constexpr WORD kApplicationIcon = 128;
constexpr int kTextControl = 0xFFFF;  // the box's static with the text

// The box sizes its text by a width of its own and wraps the lines that
// are longer: a line break of the text then meets one of the box's, and a
// word is left alone on a line. The box is widened (or narrowed) to the
// widest line of the text, as far as the screen allows, so that the text's
// own breaks are the only ones.
void FitToTheTextsOwnLines(HWND box) {
  HWND text = ::GetDlgItem(box, kTextControl);
  if (text == nullptr) return;
  const int length = ::GetWindowTextLengthW(text);
  std::wstring content(static_cast<std::size_t>(length) + 1, L'\0');
  content.resize(static_cast<std::size_t>(::GetWindowTextW(text, content.data(), length + 1)));
  HDC context = ::GetDC(text);
  if (context == nullptr) return;
  HGDIOBJ previous = ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0)));
  const UINT flags = DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT;
  RECT lines{};
  ::DrawTextW(context, content.c_str(), -1, &lines, flags);
  RECT place{};
  ::GetWindowRect(text, &place);
  RECT frame{};
  ::GetWindowRect(box, &frame);
  MONITORINFO screen{};
  screen.cbSize = sizeof(screen);
  ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &screen);
  const LONG around = (frame.right - frame.left) - (place.right - place.left);
  const LONG widest = std::max<LONG>(1, screen.rcWork.right - screen.rcWork.left - around);
  RECT fitted{0, 0, std::min(lines.right - lines.left, widest), 0};
  ::DrawTextW(context, content.c_str(), -1, &fitted, flags | DT_WORDBREAK);
  ::SelectObject(context, previous);
  ::ReleaseDC(text, context);

  const LONG wider = fitted.right - (place.right - place.left);
  const LONG taller = std::max<LONG>(0, fitted.bottom - (place.bottom - place.top));
  if (wider == 0 && taller == 0) return;
  // The text grows to the right and down; the buttons under it move down
  // and to the middle of the new width; the box stays centred where it was.
  ::MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
  RECT client{};
  ::GetClientRect(box, &client);
  std::vector<std::pair<HWND, RECT>> buttons;
  LONG rowLeft = LONG_MAX;
  LONG rowRight = LONG_MIN;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT at{};
    ::GetWindowRect(child, &at);
    ::MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&at), 2);
    wchar_t name[16]{};
    ::GetClassNameW(child, name, 16);
    if (child == text) {
      ::SetWindowPos(child, nullptr, 0, 0, at.right - at.left + wider, at.bottom - at.top + taller,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (::CompareStringOrdinal(name, -1, L"Button", -1, TRUE) == CSTR_EQUAL &&
               (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0) {  // the box hides those it does not use
      buttons.emplace_back(child, at);
      rowLeft = std::min(rowLeft, at.left);
      rowRight = std::max(rowRight, at.right);
    }
  }
  const LONG shift = buttons.empty() ? 0 : (client.right + wider - (rowRight - rowLeft)) / 2 - rowLeft;
  for (const auto& [child, at] : buttons) {
    ::SetWindowPos(child, nullptr, at.left + shift, at.top + taller, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const LONG width = frame.right - frame.left + wider;
  const LONG height = frame.bottom - frame.top + taller;
  const LONG left = std::clamp<LONG>(frame.left - wider / 2, screen.rcWork.left,
                                     std::max(screen.rcWork.left, screen.rcWork.right - width));
  const LONG top = std::clamp<LONG>(frame.top - taller / 2, screen.rcWork.top,
                                    std::max(screen.rcWork.top, screen.rcWork.bottom - height));
  ::SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Watches this thread's windows while its box comes up, and fits the box
// once the box has laid itself out (its WM_INITDIALOG is done).
class BoxFitting {
 public:
  BoxFitting() { hook_ = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &BoxFitting::Watch, nullptr, ::GetCurrentThreadId()); }
  ~BoxFitting() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
  }
  BoxFitting(const BoxFitting&) = delete;
  BoxFitting& operator=(const BoxFitting&) = delete;

 private:
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call != nullptr && call->message == WM_INITDIALOG) {
      wchar_t name[16]{};
      if (::GetClassNameW(call->hwnd, name, 16) > 0 &&
          ::CompareStringOrdinal(name, -1, L"#32770", -1, FALSE) == CSTR_EQUAL) {
        FitToTheTextsOwnLines(call->hwnd);
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_ = nullptr;
};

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
  const BoxFitting fitting;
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
