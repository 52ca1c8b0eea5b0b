#include "platform/win32/Win32MessageLoop.h"

#include <windows.h>
#undef GetMessage
#undef PostMessage
#undef DispatchMessage

namespace platform {
namespace {

// Posted to the thread to end a wait: a message for the loop's queue.
constexpr UINT kWakeMessage = WM_APP + 0x51;
constexpr wchar_t kSessionWindowClass[] = L"DownloaderSessionWindow";
constexpr wchar_t kDialogClass[] = L"#32770";

LRESULT CALLBACK SessionProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* loop = reinterpret_cast<Win32MessageLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop != nullptr && message == WM_QUERYENDSESSION) return loop->BroadcastQueryEndSession() ? TRUE : FALSE;
  if (loop != nullptr && message == WM_ENDSESSION) {
    loop->BroadcastEndSession(wParam != FALSE);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The keyboard of the program's modeless dialogs (Tab, Enter, Escape, the
// mnemonics): a message for a dialog or one of its controls goes through the
// dialog manager, which dispatches it.
bool TakenByDialog(MSG& message) {
  if (message.hwnd == nullptr) return false;
  HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
  wchar_t windowClass[8]{};
  if (root == nullptr || ::GetClassNameW(root, windowClass, 8) == 0) return false;
  if (::CompareStringOrdinal(windowClass, -1, kDialogClass, -1, FALSE) != CSTR_EQUAL) return false;
  return ::IsDialogMessageW(root, &message) != FALSE;
}

}  // namespace

Win32MessageLoop::Win32MessageLoop() : thread_(::GetCurrentThreadId()) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SessionProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kSessionWindowClass;
  ::RegisterClassW(&windowClass);  // fails harmlessly when another loop registered it
  // Top-level (not message-only), so the session's broadcasts reach it;
  // never shown.
  HWND window = ::CreateWindowExW(0, kSessionWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                                  nullptr);
  if (window != nullptr) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  sessionWindow_ = window;
}

Win32MessageLoop::~Win32MessageLoop() {
  if (sessionWindow_ != nullptr) ::DestroyWindow(static_cast<HWND>(sessionWindow_));
}

uint32_t Win32MessageLoop::TickCount() { return ::GetTickCount(); }

void Win32MessageLoop::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

uint64_t Win32MessageLoop::Now() { return ::GetTickCount64(); }

bool Win32MessageLoop::WaitUntil(uint64_t deadline, bool haveDeadline) {
  UINT_PTR timer = 0;
  if (haveDeadline) {
    const uint64_t now = Now();
    if (deadline <= now) return true;
    // A thread timer (no window): WM_TIMER comes to this thread's queue.
    const uint64_t wait = deadline - now;
    timer = ::SetTimer(nullptr, 0, static_cast<UINT>(wait < USER_TIMER_MAXIMUM ? wait : USER_TIMER_MAXIMUM), nullptr);
    if (timer == 0) {  // no timer left: wait in slices instead
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait < 100 ? wait : 100), QS_ALLINPUT);
      return true;
    }
  }
  // Until the loop's own timer or wake-up, dispatching everything else.
  for (;;) {
    MSG message{};
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // WM_QUIT: the thread is to end; the loop's queue hears it.
      BasicMessageLoop::PostMessage(Message{MessageType::Quit, 0, 0, false});
      break;
    }
    if (message.hwnd == nullptr && message.message == kWakeMessage) break;
    if (message.hwnd == nullptr && message.message == WM_TIMER && message.wParam == timer && timer != 0) break;
    if (TakenByDialog(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (timer != 0) ::KillTimer(nullptr, timer);
  return true;
}

void Win32MessageLoop::Wake() { ::PostThreadMessageW(thread_, kWakeMessage, 0, 0); }

}  // namespace platform
