/*
 * Runs an X server of its own, with the icewm window manager where that is installed, and examines
 * its windows through command-line tools. The constructor starts Xvfb, reads the display number it
 * reports and only then starts the window manager on that display. The queries go through Tool,
 * which sets DISPLAY and returns empty text on failure, so a missing tool looks the same as no
 * answer. The destructor stops the window manager before the server it is connected to, then
 * removes the preferences folder.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "RunProgram.h"

namespace test_support {
namespace {

// The descriptor number in the child on which Xvfb reports its display.
constexpr int kDisplayFd = 9;
constexpr auto kServerStartLimit = std::chrono::seconds(10);
constexpr auto kWindowManagerStartLimit = std::chrono::seconds(5);

// The program on PATH, empty when there is none.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

void Stop(pid_t& pid) {
  // This guard matters beyond repeated calls: kill with -1 would signal every process the user may
  // signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // Fifty looks 20 ms apart give the process about one second to end after SIGTERM before it is
  // killed.
  for (int waited = 0; waited < 50; ++waited) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// Output to /dev/null: the servers' chatter is no test's business.
void Quiet() {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
}

// Puts a backslash before each character with a meaning in a regular expression, so "Save (1)?"
// becomes "Save \(1\)\?" and matches only itself.
std::string RegexLiteral(const std::string& text) {
  std::string literal;
  for (const char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) literal += '\\';
    literal += c;
  }
  return literal;
}

}  // namespace

XvfbServer::XvfbServer() {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    problem_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    problem_ = "no pipe for Xvfb's display number";
    return;
  }
  server_ = ::fork();
  if (server_ == 0) {
    // If the pipe's end already is kDisplayFd, dup2 changes nothing and close-on-exec stays on.
    // The fcntl clears it in that case too, so that Xvfb inherits the descriptor.
    Quiet();
    ::dup2(pipe[1], kDisplayFd);
    ::fcntl(kDisplayFd, F_SETFD, 0);
    const std::string fd = std::to_string(kDisplayFd);
    ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[1]);
  // The parent has closed its write end, so if Xvfb dies the read returns 0 and the wait ends
  // early. Otherwise digits are taken up to the line break: "12\n" makes the display ":12".
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd ready{pipe[0], POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    char c = 0;
    if (::read(pipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(pipe[0]);
  if (server_ < 0 || number.empty()) {
    problem_ = "Xvfb did not start (no display number within 10 s)";
    Stop(server_);
    return;
  }
  display_ = ":" + number;

  const std::string manager = FindOnPath("icewm");
  if (manager.empty()) return;  // windows without frames, still real ones
  // Without the task bar, whose clock changes every screenshot.
  preferences_ = std::filesystem::temp_directory_path() / ("xvfb-icewm-" + number);
  // The display number in the folder's name keeps servers that run side by side from sharing
  // preferences.
  std::filesystem::create_directories(preferences_);
  std::ofstream(preferences_ / "preferences") << "ShowTaskBar=0\n";
  windowManager_ = ::fork();
  if (windowManager_ == 0) {
    Quiet();
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("ICEWM_PRIVCFG", preferences_.c_str(), 1);
    ::execl(manager.c_str(), manager.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto managerDeadline = std::chrono::steady_clock::now() + kWindowManagerStartLimit;
  while (std::chrono::steady_clock::now() < managerDeadline) {
    // A window manager sets this property on the root window once it is in charge, so windows
    // opened after this point get their frames.
    if (Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A window manager that is not ready in time is stopped, and problem_ stays empty: the server is
  // still usable without frames.
  Stop(windowManager_);
}

XvfbServer::~XvfbServer() {
  Stop(windowManager_);
  Stop(server_);
  // With an error code given, a failed removal is ignored and does not throw out of the
  // destructor.
  std::error_code error;
  if (!preferences_.empty()) std::filesystem::remove_all(preferences_, error);
}

std::string XvfbServer::Tool(const std::string& tool, const std::vector<std::string>& arguments) const {
  ProgramRun run;
  run.program = FindOnPath(tool);
  if (run.program.empty() || display_.empty()) return {};
  run.arguments = arguments;
  run.environment = {{"DISPLAY", display_}};
  run.deadline = std::chrono::seconds(10);
  const ProgramResult result = RunProgram(run);
  return result.exited && result.exitStatus == 0 ? result.output : std::string();
}

unsigned long XvfbServer::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The search runs before the clock is checked, so even a limit of zero looks once.
  do {
    const std::string found = Tool("xdotool", {"search", "--onlyvisible", "--name", "^" + RegexLiteral(title) + "$"});
    // xdotool prints one window number to a line and stoul stops at the first line break, so with
    // several matches the first one is returned.
    if (!found.empty()) return std::stoul(found);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

bool XvfbServer::WindowShown(unsigned long window) const {
  return Tool("xwininfo", {"-id", std::to_string(window)}).find("IsViewable") != std::string::npos;
}

unsigned long XvfbServer::ActiveWindow() const {
  const std::string active = Tool("xdotool", {"getactivewindow"});
  return active.empty() ? 0 : std::stoul(active);
}

std::string XvfbServer::Property(unsigned long window, const std::string& name) const {
  return Tool("xprop", {"-id", std::to_string(window), name});
}

}  // namespace test_support
