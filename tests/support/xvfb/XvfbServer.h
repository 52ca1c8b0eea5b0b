#pragma once
// A private X server for the tests that show real windows: Xvfb on a free
// display number (it picks one itself, -displayfd), with a small window
// manager when one is installed (IceWM, which honours what a window asks of
// its frame), so that windows get their frames, title bars and stacking as
// on a desktop. Both are stopped when the object goes. The X tools of the
// tests (xdotool, xprop, xwininfo) run against it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Empty when the server is up; else why it is not (the tests skip then).
  const std::string& Problem() const { return problem_; }
  // ":N"
  const std::string& Display() const { return display_; }
  bool HasWindowManager() const { return windowManager_ > 0; }

  // Runs an X tool (found on PATH) on this display; its standard output, or
  // empty when it failed.
  std::string Tool(const std::string& tool, const std::vector<std::string>& arguments) const;
  // The first window whose title is exactly `title`, waited for; 0 when none
  // came in time.
  unsigned long WaitForWindow(const std::string& title,
                              std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  // Whether the window still exists and is mapped.
  bool WindowShown(unsigned long window) const;
  // The window that has the focus as the window manager says (0: none).
  unsigned long ActiveWindow() const;
  // A property of a window as xprop prints it.
  std::string Property(unsigned long window, const std::string& name) const;

 private:
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
  std::string problem_;
  std::filesystem::path preferences_;  // the window manager's
};

}  // namespace test_support
