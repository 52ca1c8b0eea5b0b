#pragma once
// The desktop user interface as the program sees it. It is made by the
// desktop module, a library beside the program that holds the Qt windows and
// is loaded only when the desktop is used, so that a console run loads no
// toolkit at all.
#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/Ui.h"

namespace platform {

class SystemMessageLoop;

class DesktopFrontEnd {
 public:
  // Closes the toolkit; destroy it after the windows and before the loop.
  virtual ~DesktopFrontEnd() = default;

  virtual Ui& WindowsUi() = 0;
  // Where the windows send a line for the program's log.
  virtual void SetLogNote(std::function<void(const std::string&)> note) = 0;
  // Brings this user's top-level window of that title to the front; false
  // when none shows within `limit`.
  virtual bool RaiseTopLevelWindow(const std::string& title, std::chrono::milliseconds limit) = 0;
};

// The desktop module's file, beside the program, and its one export: a
// function that makes the front end on the program's loop (null when the
// toolkit cannot start), owned by the caller.
inline constexpr const char* kDesktopModuleFile = "libdownloader-desktop.so";
inline constexpr const char* kDesktopModuleEntry = "downloader_make_desktop";
using MakeDesktopFrontEnd = DesktopFrontEnd* (*)(const char* programName, SystemMessageLoop* loop);

}  // namespace platform
