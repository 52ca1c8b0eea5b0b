#pragma once
// The program's message box on the system's own: one OK button, the text
// and caption as given (line feeds stay as they are), the application's
// icon (icon resource 128 of `instance`, an HINSTANCE) or the warning icon,
// the help context, and right-aligned right-to-left reading when asked.
// Modal; returns the button that closed it (kIdOk), or 0 when the system
// could not show it. (No <windows.h> here.)
#include "platform/loop/MessageLoop.h"
#include "platform/ui/Ui.h"

namespace platform {

int ShowWin32MessageBox(void* instance, const MessageBoxRequest& request);

// The same box, while the program's loop goes on: the box runs on a thread
// of its own and the loop dispatches the program's windows and timers until
// it closes. A Quit on the loop closes the box and stays queued.
int ShowWin32MessageBoxOnLoop(void* instance, const MessageBoxRequest& request, MessageLoop& loop);

}  // namespace platform
