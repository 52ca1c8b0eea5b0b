#pragma once
// Lets Qt process its events while the program's message loop waits, so the
// windows stay alive while the program waits for timers or the printer.
#include "platform/loop/SystemMessageLoop.h"

namespace platform {

// Processes Qt's events for at most the given time, returning as soon as
// some came and were handled. Needs a QCoreApplication.
void PumpQtEvents(unsigned maxMilliseconds);

// Makes PumpQtEvents the loop's event pump.
void InstallQtEventPump(SystemMessageLoop& loop);

// Wakes a PumpQtEvents that waits, from any thread (for a message posted to
// the program's loop by another thread).
void WakeQtEventPump();

}  // namespace platform
