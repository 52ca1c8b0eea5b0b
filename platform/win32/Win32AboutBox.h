#pragma once
// The About box (template 100 of `instance`, an HINSTANCE) over `owner`, an
// HWND or null: modal on the program's loop, so the loop's timers and
// windows go on while it is open. The owner is disabled meanwhile. OK,
// Escape and the close box end it. (No <windows.h> here.)
#include "platform/loop/MessageLoop.h"

namespace platform {

void RunAboutBox(void* instance, void* owner, MessageLoop& loop);

}  // namespace platform
