#include "platform/win32/ForegroundWindow.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

std::string WindowTitle(HWND window) {
  wchar_t title[256]{};
  if (window == nullptr || ::GetWindowTextW(window, title, 256) <= 0) return {};
  return FromWide(title);
}

}  // namespace

std::string MakeForegroundWindow(void* window) {
  HWND target = static_cast<HWND>(window);
  if (target == nullptr) return "there is no window";
  DWORD lockTimeout = 0;
  const bool haveTimeout = ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0) != FALSE;
  ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);

  const DWORD ours = ::GetCurrentThreadId();
  HWND foreground = ::GetForegroundWindow();
  const DWORD theirs = foreground != nullptr ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
  const bool attached = theirs != 0 && theirs != ours && ::AttachThreadInput(ours, theirs, TRUE) != FALSE;
  const bool switched = ::SetForegroundWindow(target) != FALSE;
  const DWORD error = switched ? 0 : ::GetLastError();
  if (attached) ::AttachThreadInput(ours, theirs, FALSE);

  if (haveTimeout) {
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(lockTimeout)), 0);
  }

  HWND now = ::GetForegroundWindow();
  if (now == target || (now != nullptr && ::GetAncestor(now, GA_ROOTOWNER) == target)) return {};
  std::string what = switched ? "the system took the request, but"
                              : "the system refused the request (error " + std::to_string(error) + "), and";
  if (now == nullptr) return what + " no window is in the foreground";
  DWORD process = 0;
  ::GetWindowThreadProcessId(now, &process);
  return what + " the window [" + WindowTitle(now) + "] of process " + std::to_string(process) +
         " stays in the foreground";
}

}  // namespace platform
