// handle-probe HANDLE INHERITED-EVENT DONE-EVENT: sets the first named event
// when the handle value is an open handle in this process, then the second.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 1;
  const auto handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoull(argv[1], nullptr, 10)));
  DWORD flags = 0;
  if (::GetHandleInformation(handle, &flags)) {
    HANDLE inherited = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (inherited != nullptr) ::SetEvent(inherited);
  }
  HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
  if (done == nullptr || !::SetEvent(done)) return 2;
  return 0;
}
