#pragma once
// The message loop of a modal dialog: it hands every message for a window to
// that window (its own and the program's other windows) until the dialog
// has ended.
#include "platform/loop/MessageLoop.h"

// Runs until `ended` turns true; false when the program is quitting instead
// (the Quit message stays queued for the loop around this one).
bool RunModalLoop(platform::MessageLoop& loop, const bool& ended);
