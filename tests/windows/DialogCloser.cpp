// Plays the user of the end-to-end run: waits for the top-level window with
// the given title, then for its Close button (control 1) to become enabled,
// and presses it. Exits 0 once pressed, 1 when the time ran out first.
//
//   dialog-closer TITLE SECONDS
#include <windows.h>

#include <cwchar>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const wchar_t* title = argv[1];
  const ULONGLONG deadline = ::GetTickCount64() + 1000ull * std::wcstoul(argv[2], nullptr, 10);
  while (::GetTickCount64() < deadline) {
    HWND window = ::FindWindowW(nullptr, title);
    HWND button = window != nullptr ? ::GetDlgItem(window, 1) : nullptr;
    if (button != nullptr && ::IsWindowEnabled(button) && ::IsWindowVisible(window)) {
      ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return 0;
    }
    ::Sleep(200);
  }
  return 1;
}
