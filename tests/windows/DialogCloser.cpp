// Plays the user of the end-to-end run: waits for the top-level window of
// downloader.exe with the given title, then for its Close button (control 1)
// to become enabled, and presses it. Windows of other programs with the same
// title (tests running beside it) are left alone. Exits 0 once pressed, 1
// when the time ran out first.
//
//   dialog-closer TITLE SECONDS
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

bool BelongsToTheProgram(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return false;
  wchar_t path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  const bool named = ::QueryFullProcessImageNameW(handle, 0, path, &length) != FALSE;
  ::CloseHandle(handle);
  const std::wstring name(path, named ? length : 0);
  const std::wstring program = L"\\downloader.exe";
  return name.size() >= program.size() &&
         ::CompareStringOrdinal(name.c_str() + name.size() - program.size(), static_cast<int>(program.size()),
                                program.c_str(), static_cast<int>(program.size()), TRUE) == CSTR_EQUAL;
}

struct Search {
  const wchar_t* title;
  HWND found = nullptr;
};

BOOL CALLBACK Consider(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  wchar_t title[256] = {};
  ::GetWindowTextW(window, title, 256);
  if (std::wstring(title) == search->title && BelongsToTheProgram(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const ULONGLONG deadline = ::GetTickCount64() + 1000ull * std::wcstoul(argv[2], nullptr, 10);
  while (::GetTickCount64() < deadline) {
    Search search{argv[1]};
    ::EnumWindows(Consider, reinterpret_cast<LPARAM>(&search));
    HWND button = search.found != nullptr ? ::GetDlgItem(search.found, 1) : nullptr;
    if (button != nullptr && ::IsWindowEnabled(button) && ::IsWindowVisible(search.found)) {
      ::PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return 0;
    }
    ::Sleep(200);
  }
  return 1;
}
