#pragma once
// Shared by the desktop UI tests: one QApplication for the test program (on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise), screenshots
// into the build's screenshots folder, and waiting on a condition while Qt
// processes its events.
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

namespace qttest {

// Saves the widget as it looks now to <build>/screenshots/<name>.png;
// returns the path, empty when it could not be written.
std::string SaveScreenshot(QWidget& widget, const std::string& name);

// Processes Qt's events until the condition holds or the time is up;
// returns the condition's last value.
bool ProcessEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// The visible modal box on top, if one is open.
QWidget* ActiveModalBox();

}  // namespace qttest
