#pragma once
// The end of the Windows session: while firmware is written, the machine is
// kept awake and a shutdown shows the program's reason (the refusal itself is
// the answer of the program's windows to WM_QUERYENDSESSION); and the restart
// of the machine once an update is complete.
// (No <windows.h> here.)
#include <memory>
#include <string>

#include "platform/session/SessionServices.h"

namespace platform {

class Win32SessionServices : public SessionServices {
 public:
  // `window` (an HWND) carries the reason a shutdown is held off, normally
  // the message loop's session window; null leaves the reason out.
  explicit Win32SessionServices(void* window) : window_(window) {}

  // Keeps the system from sleeping (SetThreadExecutionState) and registers
  // `why` as the window's shutdown block reason, until the object goes.
  std::unique_ptr<ShutdownInhibitor> InhibitShutdown(const std::string& who, const std::string& why,
                                                     std::string& problem) override;
  // Enables the shutdown privilege of the process (its outcome does not
  // matter), then asks for a planned restart for an installation.
  bool Reboot(std::string& problem) override;

 private:
  void* window_;
};

// Enables SeShutdownPrivilege in the process token, through advapi32 loaded
// from the system folder for the purpose; false when any step fails.
bool EnableShutdownPrivilege();

}  // namespace platform
