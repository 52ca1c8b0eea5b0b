/*
 * Decides between console and desktop by asking the environment in a fixed order: the program's
 * own variable, Qt's platform variable, Wayland, then X. ChooseUi turns to DesktopDisplayAvailable
 * only when its own variable does not settle the matter. Both look at the system only through the
 * DisplayEnvironment they are given, which ProcessDisplayEnvironment fills with the probes defined
 * here.
 */
#include "platform/qt/DisplayChoice.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

std::optional<std::string> Variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw for a path that cannot be examined; it yields false.
  return std::filesystem::exists(path, error);
}

// Looks for the plugin where Qt looks: QT_PLUGIN_PATH, then Qt's own folder.
bool WaylandPluginInstalled() {
  QStringList folders;
  if (const auto extra = Variable("QT_PLUGIN_PATH")) {
    // Empty parts are skipped, so "/a::/b" gives two folders; an empty one would make the loop
    // search "/platforms".
    folders = QString::fromStdString(*extra).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  }
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& folder : folders) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

bool XServerAccepts(const std::string& display) {
  // A connection object that reports an error must still be released with xcb_disconnect, so the
  // deleter covers both outcomes.
  struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
  };
  // xcb_connect always returns an object, which tells its error itself.
  const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(display.c_str(), nullptr));
  return connection != nullptr && xcb_connection_has_error(connection.get()) == 0;
}

bool NonEmpty(const std::optional<std::string>& value) { return value.has_value() && !value->empty(); }

}  // namespace

DisplayEnvironment ProcessDisplayEnvironment() {
  return DisplayEnvironment{Variable, FileExists, WaylandPluginInstalled, XServerAccepts};
}

bool DesktopDisplayAvailable(const DisplayEnvironment& environment) {
  if (NonEmpty(environment.variable("QT_QPA_PLATFORM"))) return true;

  if (const auto wayland = environment.variable("WAYLAND_DISPLAY"); NonEmpty(wayland)) {
    std::string socket = *wayland;
    if (socket.front() != '/') {
      // A relative name needs the runtime folder: "wayland-0" with "/run/user/1000" becomes
      // "/run/user/1000/wayland-0". Without that folder the path stays empty, and the decision
      // falls through to X.
      const auto runtime = environment.variable("XDG_RUNTIME_DIR");
      socket = NonEmpty(runtime) ? *runtime + "/" + socket : std::string();
    }
    if (!socket.empty() && environment.fileExists(socket) && environment.waylandPluginInstalled()) return true;
  }

  if (const auto x = environment.variable("DISPLAY"); NonEmpty(x)) return environment.xServerAccepts(*x);
  return false;
}

UiChoice ChooseUi(const DisplayEnvironment& environment) {
  const auto forced = environment.variable("DOWNLOADER_UI");
  // An unset variable equals neither word, and the match is exact, so "QT" or an empty value also
  // leads to the probes.
  if (forced == "console") return UiChoice::Console;
  if (forced == "qt") return UiChoice::Desktop;
  return DesktopDisplayAvailable(environment) ? UiChoice::Desktop : UiChoice::Console;
}

}  // namespace platform
