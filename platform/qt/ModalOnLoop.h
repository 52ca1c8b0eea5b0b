#pragma once
// Runs a box modally on the program's message loop rather than on a loop of
// the toolkit's own: while the box is open the program's other windows keep
// their timers and messages (a progress bar keeps running under an About
// box), and messages for no window wait until the box is closed.
#include <QDialog>

#include "platform/loop/MessageLoop.h"

namespace platform {

// Shows the box, blocks the other windows, and returns the box's result
// once the user has closed it. Returns early, with QDialog::Rejected, when
// the loop ends (a Quit message, which stays queued for the caller's loop).
int RunModalOnLoop(QDialog& box, MessageLoop& loop);

}  // namespace platform
