#pragma once
// Making the desktop user interface in main(): the one QApplication of the
// process and the QtUi on it, once ChooseUi has chosen the desktop.
#include <memory>
#include <string>

#include "platform/loop/SystemMessageLoop.h"
#include "platform/qt/QtUi.h"

namespace platform {

// Creates the QApplication (with only the program's name as its command
// line, so Qt takes none of the program's arguments), keeps the C library's
// locale as the program set it (Qt would set every category from the
// environment, the decimal point of numbers included), gives the windows
// the program's icon and installs Qt's event pump on the loop. The returned
// UI owns the application; destroy it after the windows and before the loop.
std::unique_ptr<QtUi> MakeDesktopUi(const std::string& programName, SystemMessageLoop& loop);

}  // namespace platform
