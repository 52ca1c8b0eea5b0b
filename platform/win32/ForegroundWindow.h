#pragma once
// Makes a top-level window the foreground window, also when another
// program's window holds the foreground: the system's foreground lock
// timeout is set to 0 and this thread's input joins the foreground window's
// thread for the moment of the switch. (No <windows.h> here.)
#include <string>

namespace platform {

// `window` is an HWND. Empty when the window is the foreground window
// afterwards; else what happened instead, for the log.
std::string MakeForegroundWindow(void* window);

}  // namespace platform
