// mutex-holder NAME READY-EVENT [QUIT-EVENT]: takes the named mutex through
// the program's Windows layer, sets the named event to say so, and waits to
// be ended (or for the quit event). Exit code 2 when the name could not be
// taken.
#include <windows.h>

#include "platform/win32/Win32NamedMutexes.h"
#include "platform/win32/WideText.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) return 1;
  platform::Win32NamedMutexes mutexes;
  if (mutexes.Create(platform::FromWide(argv[1])) != platform::MutexCreateResult::Created) return 2;
  HANDLE quit = argc == 4 ? ::OpenEventW(SYNCHRONIZE, FALSE, argv[3]) : nullptr;
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready == nullptr || !::SetEvent(ready)) return 3;
  ::CloseHandle(ready);
  if (quit != nullptr) {
    ::WaitForSingleObject(quit, INFINITE);
    ::CloseHandle(quit);
    return 0;
  }
  ::Sleep(INFINITE);
  return 0;
}
