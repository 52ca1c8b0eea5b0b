#pragma once
// Whether the program can show desktop windows, decided before anything of
// Qt's GUI is made (Qt ends the process when it cannot reach a display).
// Uses nothing of Qt: the program decides before it loads the desktop module.
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What the decision looks at, injectable for tests.
struct DisplayEnvironment {
  // An environment variable; empty optional when unset.
  std::function<std::optional<std::string>(const std::string& name)> variable;
  // Whether a file (the Wayland compositor's socket) exists.
  std::function<bool(const std::string& path)> fileExists;
  // Whether Qt's Wayland platform plugin is installed.
  std::function<bool()> waylandPluginInstalled;
  // Whether an X server accepts a connection to the display.
  std::function<bool(const std::string& display)> xServerAccepts;
};

// The environment of this process, with the real probes.
DisplayEnvironment ProcessDisplayEnvironment();

// QT_QPA_PLATFORM set: trusted. Otherwise a Wayland compositor's socket
// ($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, or an absolute $WAYLAND_DISPLAY) with
// Qt's Wayland plugin, or an X server that accepts a connection on $DISPLAY.
bool DesktopDisplayAvailable(const DisplayEnvironment& environment);

enum class UiChoice { Console, Desktop };

// DOWNLOADER_UI=console or DOWNLOADER_UI=qt chooses; otherwise the desktop
// when a display is available.
UiChoice ChooseUi(const DisplayEnvironment& environment);

}  // namespace platform
