// The choice between the console and the desktop, made before Qt's GUI
// exists: the decision table over the environment and the probes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/qt/DisplayChoice.h"

namespace {

using platform::UiChoice;

// One row of the decision table: what the environment and the probes answer, and the choice that
// must follow. The name becomes part of the test's name.
struct Case {
  const char* name;
  std::map<std::string, std::string> variables;
  std::set<std::string> files;
  bool waylandPlugin;
  std::set<std::string> xDisplaysAccepting;
  UiChoice expected;
};

// Records which X displays were asked about, so a test can also check that none was.
struct Probed {
  std::vector<std::string> xDisplays;
};

// The probes hold references to the case and the record, so both must outlive the returned
// environment.
platform::DisplayEnvironment EnvironmentOf(const Case& c, Probed& probed) {
  return platform::DisplayEnvironment{
      [&c](const std::string& name) -> std::optional<std::string> {
        // An unset variable gives nullopt and a variable set to nothing gives an empty string. The
        // table has rows for both, so the two must stay apart here.
        const auto it = c.variables.find(name);
        if (it == c.variables.end()) return std::nullopt;
        return it->second;
      },
      [&c](const std::string& path) { return c.files.count(path) > 0; },
      [&c] { return c.waylandPlugin; },
      [&c, &probed](const std::string& display) {
        // Noted before the answer is worked out, so a display that refuses is recorded as well.
        probed.xDisplays.push_back(display);
        return c.xDisplaysAccepting.count(display) > 0;
      }};
}

// The runtime folder and the display name of kWayland joined by a slash, which is where the socket
// is expected.
const std::string kSocket = "/run/user/1000/wayland-0";
const std::map<std::string, std::string> kWayland{{"WAYLAND_DISPLAY", "wayland-0"},
                                                  {"XDG_RUNTIME_DIR", "/run/user/1000"}};

// The base is taken by value, so the shared kWayland map stays unchanged. A name present in both
// maps gets the value from the second.
std::map<std::string, std::string> With(std::map<std::string, std::string> base,
                                        const std::map<std::string, std::string>& more) {
  for (const auto& [name, value] : more) base[name] = value;
  return base;
}

// Objects of one file are initialised in the order they are defined, so kSocket and kWayland must
// stay above this table, which copies them. Some rows offer a tempting wrong answer: EmptyDisplay
// has an X server that would accept the empty name, and WaylandWithoutRuntimeDir has a file under
// the bare socket name, yet both must end in the console.
const Case kCases[] = {
    {"NothingSet", {}, {}, true, {}, UiChoice::Console},
    {"QpaPlatformIsTrusted", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, false, {}, UiChoice::Desktop},
    {"EmptyQpaPlatformCountsAsUnset", {{"QT_QPA_PLATFORM", ""}}, {}, false, {}, UiChoice::Console},
    {"WaylandSocketAndPlugin", kWayland, {kSocket}, true, {}, UiChoice::Desktop},
    {"WaylandWithoutPlugin", kWayland, {kSocket}, false, {}, UiChoice::Console},
    {"WaylandWithoutPluginFallsBackToX", With(kWayland, {{"DISPLAY", ":0"}}), {kSocket}, false, {":0"},
     UiChoice::Desktop},
    {"WaylandSocketMissing", kWayland, {}, true, {}, UiChoice::Console},
    {"WaylandAbsoluteSocket", {{"WAYLAND_DISPLAY", "/tmp/compositor"}}, {"/tmp/compositor"}, true, {},
     UiChoice::Desktop},
    {"WaylandWithoutRuntimeDir", {{"WAYLAND_DISPLAY", "wayland-0"}}, {"wayland-0"}, true, {}, UiChoice::Console},
    {"XServerAccepts", {{"DISPLAY", ":0"}}, {}, false, {":0"}, UiChoice::Desktop},
    {"XServerRefuses", {{"DISPLAY", ":0"}}, {}, false, {}, UiChoice::Console},
    {"EmptyDisplay", {{"DISPLAY", ""}}, {}, false, {""}, UiChoice::Console},
    {"ConsoleForced", {{"DOWNLOADER_UI", "console"}, {"DISPLAY", ":0"}}, {}, false, {":0"}, UiChoice::Console},
    {"ConsoleForcedOverQpa", {{"DOWNLOADER_UI", "console"}, {"QT_QPA_PLATFORM", "xcb"}}, {}, false, {},
     UiChoice::Console},
    {"DesktopForced", {{"DOWNLOADER_UI", "qt"}}, {}, false, {}, UiChoice::Desktop},
    {"UnknownForcingIsIgnored", {{"DOWNLOADER_UI", "gtk"}, {"DISPLAY", ":1"}}, {}, false, {":1"},
     UiChoice::Desktop},
    {"ForcingIsCaseSensitive", {{"DOWNLOADER_UI", "Console"}, {"DISPLAY", ":1"}}, {}, false, {":1"},
     UiChoice::Desktop},
};

class DisplayChoiceTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayChoiceTest, ChoosesAsTheTableSays) {
  const Case& c = GetParam();
  Probed probed;
  const platform::DisplayEnvironment environment = EnvironmentOf(c, probed);
  EXPECT_EQ(platform::ChooseUi(environment), c.expected);
  // A forced choice says nothing about a display: DesktopForced expects the desktop with no
  // display at all. The second function is therefore compared only where nothing is forced.
  if (!c.variables.count("DOWNLOADER_UI")) {
    EXPECT_EQ(platform::DesktopDisplayAvailable(environment), c.expected == UiChoice::Desktop);
  }
}

// The names end up in test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, DisplayChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DisplayChoiceProbeTest, XIsAskedAboutTheDisplayAsWrittenAndOnlyWhenNeeded) {
  // The X server would accept, but the Qt platform variable already decides. The record must
  // therefore stay empty.
  const Case withQpa{"", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, {}, false, {":0"}, UiChoice::Desktop};
  Probed probed;
  EXPECT_TRUE(platform::DesktopDisplayAvailable(EnvironmentOf(withQpa, probed)));
  EXPECT_TRUE(probed.xDisplays.empty());

  // The same record is used again and is still empty, so the list must hold exactly this one name,
  // with host and screen number unchanged.
  const Case remote{"", {{"DISPLAY", "host.example:10.0"}}, {}, false, {}, UiChoice::Console};
  EXPECT_FALSE(platform::DesktopDisplayAvailable(EnvironmentOf(remote, probed)));
  EXPECT_EQ(probed.xDisplays, std::vector<std::string>{"host.example:10.0"});
}

// The real probes of this process, on things the test controls.
TEST(DisplayChoiceProbeTest, RealProbes) {
  const platform::DisplayEnvironment process = platform::ProcessDisplayEnvironment();
  // No X server listens on a display number nobody uses.
  EXPECT_FALSE(process.xServerAccepts(":97"));
  EXPECT_FALSE(process.xServerAccepts("not a display"));

  // The process id in the folder name keeps test processes running at the same time apart.
  const std::filesystem::path plugins =
      std::filesystem::path(::testing::TempDir()) / ("qt-plugins-" + std::to_string(::getpid()));
  std::filesystem::create_directories(plugins / "platforms");
  const char* saved = std::getenv("QT_PLUGIN_PATH");
  // The value is copied because the pointer from getenv may no longer hold after setenv. From here
  // on the pointer is only compared with null.
  const std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("QT_PLUGIN_PATH", plugins.c_str(), 1);
  const bool withoutPlugin = process.waylandPluginInstalled();
  // The temporary stream closes at the end of this statement, so the file is there for the next
  // probe. Its content is no real library, so the probe has to go by the file and not by loading
  // it.
  std::ofstream(plugins / "platforms" / "libqwayland-egl.so") << "plugin";
  const bool withPlugin = process.waylandPluginInstalled();
  if (saved != nullptr) {
    ::setenv("QT_PLUGIN_PATH", savedValue.c_str(), 1);
  } else {
    ::unsetenv("QT_PLUGIN_PATH");
  }
  // Variable and folder are put back before the results are checked, so a failed expectation
  // leaves nothing behind for other tests.
  std::filesystem::remove_all(plugins);
  EXPECT_TRUE(withPlugin);
  // Qt's own plugin folder may hold the plugin (when qt6-wayland is installed).
  const QDir qtPlatforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  // Without the planted file the answer depends on the machine, so it is checked only where Qt's
  // own folder has no such plugin.
  if (qtPlatforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty()) {
    EXPECT_FALSE(withoutPlugin);
  }
}

}  // namespace
