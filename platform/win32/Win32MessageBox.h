#pragma once
// The program's message box on the system's own: one OK button, the text
// and caption as given (line feeds stay as they are), the application's
// icon (icon resource 128 of `instance`, an HINSTANCE) or the warning icon,
// the help context, and right-aligned right-to-left reading when asked.
// Modal; returns the button that closed it (kIdOk), or 0 when the system
// could not show it. (No <windows.h> here.)
#include "platform/ui/Ui.h"

namespace platform {

int ShowWin32MessageBox(void* instance, const MessageBoxRequest& request);

}  // namespace platform
