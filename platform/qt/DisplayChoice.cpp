#include "platform/qt/DisplayChoice.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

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

// Looks for the plugin where Qt looks: QT_PLUGIN_PATH, then Qt's own folder
// (the one of the Qt the desktop module was built with; the program itself
// loads no Qt to ask it).
bool WaylandPluginInstalled() {
  std::vector<std::filesystem::path> folders;
  if (const auto extra = Variable("QT_PLUGIN_PATH")) {
    std::string_view rest = *extra;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(folder);
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
  }
  folders.emplace_back(DOWNLOADER_QT_PLUGINS_DIR);
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder / "platforms", error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      std::error_code kindError;
      if (name.starts_with("libqwayland") && name.ends_with(".so") && entry->is_regular_file(kindError)) return true;
    }
  }
  return false;
}

// libxcb is loaded only here, when there is an X display to try: a console
// run maps neither it nor its libraries. Without libxcb no X server can be
// reached, and the console is used.
bool XServerAccepts(const std::string& display) {
  struct Unload {
    void operator()(void* handle) const { ::dlclose(handle); }
  };
  const std::unique_ptr<void, Unload> xcb(::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL));
  if (!xcb) return false;
  const auto connect = reinterpret_cast<decltype(&::xcb_connect)>(::dlsym(xcb.get(), "xcb_connect"));
  const auto hasError =
      reinterpret_cast<decltype(&::xcb_connection_has_error)>(::dlsym(xcb.get(), "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<decltype(&::xcb_disconnect)>(::dlsym(xcb.get(), "xcb_disconnect"));
  if (connect == nullptr || hasError == nullptr || disconnect == nullptr) return false;
  // xcb_connect always returns an object, which tells its error itself.
  xcb_connection_t* connection = connect(display.c_str(), nullptr);
  if (connection == nullptr) return false;
  const bool accepted = hasError(connection) == 0;
  disconnect(connection);
  return accepted;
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
