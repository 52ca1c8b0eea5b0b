/*
 * Keeps the machine awake while a hold object lives, and restarts it on request. InhibitShutdown
 * sets the execution state first and the window's block reason second, then passes both to an
 * ExecutionStateHold, whose destructor undoes them. Reboot tries to enable the privilege before it
 * calls ExitWindowsEx. Both report a failure as a sentence in problem.
 */
#include "platform/win32/Win32SessionServices.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// The execution state belongs to the calling thread, so the hold has to be destroyed on the thread
// that created it; elsewhere the destructor would clear another thread's state and leave this one
// set.
class ExecutionStateHold : public ShutdownInhibitor {
 public:
  ExecutionStateHold(HWND window, bool reasonSet) : window_(window), reasonSet_(reasonSet) {}
  ~ExecutionStateHold() override {
    if (reasonSet_) ::ShutdownBlockReasonDestroy(window_);
    ::SetThreadExecutionState(ES_CONTINUOUS);
  }
  ExecutionStateHold(const ExecutionStateHold&) = delete;
  ExecutionStateHold& operator=(const ExecutionStateHold&) = delete;

 private:
  HWND window_;
  bool reasonSet_;
};

// With code 5 the text starts "ExitWindowsEx failed with error 5 (", followed by the system's
// reason; without a reason the brackets are left out.
std::string ErrorSentence(const char* what, DWORD code) {
  std::string text = std::string(what) + " failed with error " + std::to_string(code);
  const std::string reason = SystemErrorText(code);
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

}  // namespace

std::unique_ptr<ShutdownInhibitor> Win32SessionServices::InhibitShutdown(const std::string& /*who*/,
                                                                         const std::string& why,
                                                                         std::string& problem) {
  // ES_CONTINUOUS makes the request last until the next continuous call; without it only the idle
  // timer would be reset once. The call returns the previous state, and 0 means failure.
  if (::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) {
    problem = ErrorSentence("SetThreadExecutionState", ::GetLastError());
    return nullptr;
  }
  HWND window = static_cast<HWND>(window_);
  // A missing window or a refused reason does not fail the call: the machine is still kept awake,
  // and the flag tells the hold whether there is a reason to remove.
  const bool reasonSet = window != nullptr && ::ShutdownBlockReasonCreate(window, ToWide(why).c_str()) != FALSE;
  return std::make_unique<ExecutionStateHold>(window, reasonSet);
}

bool EnableShutdownPrivilege() {
  // The three calls are looked up in the system's advapi32 at run time; a
  // missing one fails the step.
  HMODULE advapi = ::LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (advapi == nullptr) return false;
  const auto openToken = reinterpret_cast<decltype(&::OpenProcessToken)>(
      reinterpret_cast<void*>(::GetProcAddress(advapi, "OpenProcessToken")));
  const auto lookupPrivilege = reinterpret_cast<decltype(&::LookupPrivilegeValueA)>(
      reinterpret_cast<void*>(::GetProcAddress(advapi, "LookupPrivilegeValueA")));
  const auto adjustPrivileges = reinterpret_cast<decltype(&::AdjustTokenPrivileges)>(
      reinterpret_cast<void*>(::GetProcAddress(advapi, "AdjustTokenPrivileges")));
  bool enabled = false;
  HANDLE token = nullptr;
  if (openToken != nullptr && lookupPrivilege != nullptr && adjustPrivileges != nullptr &&
      openToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (lookupPrivilege(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
      ::SetLastError(ERROR_SUCCESS);
      // Succeeds without the privilege too; the last error says whether it was held.
      adjustPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
      // Read before CloseHandle and FreeLibrary, which may change the last error.
      enabled = ::GetLastError() == ERROR_SUCCESS;
    }
    ::CloseHandle(token);
  }
  ::FreeLibrary(advapi);
  return enabled;
}

bool Win32SessionServices::Reboot(std::string& problem) {
  EnableShutdownPrivilege();
  if (!::ExitWindowsEx(EWX_REBOOT,
                       SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION)) {
    problem = ErrorSentence("ExitWindowsEx", ::GetLastError());
    return false;
  }
  // The restart has only been started here; the system carries it out after the call returns.
  return true;
}

}  // namespace platform
