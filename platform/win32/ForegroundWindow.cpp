/*
 * Wraps a single SetForegroundWindow call in two temporary changes, the lock timeout and the
 * joined input, and takes them back in reverse order. Whether the switch worked is not reported.
 */
#include "platform/win32/ForegroundWindow.h"

#include <windows.h>

#include <cstdint>

namespace platform {

void MakeForegroundWindow(void* window) {
  HWND target = static_cast<HWND>(window);
  if (target == nullptr) return;
  DWORD lockTimeout = 0;
  // Remembered so that it can be put back; if it cannot be read, the restore below is skipped.
  const bool haveTimeout = ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0) != FALSE;
  ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);

  const DWORD ours = ::GetCurrentThreadId();
  HWND foreground = ::GetForegroundWindow();
  const DWORD theirs = foreground != nullptr ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
  // Joins only when there is a foreground thread and it is not this one; the flag makes sure that
  // only a join that succeeded is undone.
  const bool attached = theirs != 0 && theirs != ours && ::AttachThreadInput(ours, theirs, TRUE) != FALSE;
  ::SetForegroundWindow(target);
  if (attached) ::AttachThreadInput(ours, theirs, FALSE);

  if (haveTimeout) {
    ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(lockTimeout)), 0);
  }
}

}  // namespace platform
