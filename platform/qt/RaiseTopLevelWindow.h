#pragma once
// Bringing one of the program's own windows to the front, by its title, at
// the request of another copy of the program.
#include <chrono>
#include <string>

namespace platform {

// Restores, raises and activates the visible top-level window with exactly
// this title, if there is one; true when there was. Callable from any
// thread: the windows are looked at on the GUI thread, and a caller on
// another thread waits at most `limit` for it (false when the GUI thread is
// busy that long). Needs a QApplication.
bool RaiseTopLevelWindow(const std::string& title, std::chrono::milliseconds limit);

}  // namespace platform
