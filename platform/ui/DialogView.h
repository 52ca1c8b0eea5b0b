#pragma once
// The window of a dialog as the dialog's logic sees it: controls addressed by
// the ids of the dialog template, texts, the progress bar, and the window
// itself. The logic (above the platform) decides everything; a view only
// shows. User actions come back as messages to the dialog's window through
// the message loop:
//   Command 1   the default button (Close / OK) was pressed
//   Command 2   Escape (or the window's close box)
//   Help        F1
//   SysCommand  an item of the window's menu (its command number)
//   Paint       the window was shown or uncovered
#include <cstdint>
#include <string>

namespace platform {

// Dialog templates the program shows.
inline constexpr int kFirmwareProgressDialog = 102;
inline constexpr int kAboutDialog = 100;

class DialogView {
 public:
  virtual ~DialogView() = default;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetControlText(int control, const std::string& text) = 0;
  virtual void SetControlBold(int control, bool bold) = 0;
  virtual void ShowControl(int control, bool visible) = 0;
  virtual void EnableControl(int control, bool enabled) = 0;
  virtual void SetFocus(int control) = 0;
  virtual void SetProgressRange(int control, uint32_t low, uint32_t high) = 0;
  virtual void SetProgressPosition(int control, uint32_t position) = 0;
  // Adds a separator and an item to the window's menu.
  virtual void AddMenuItem(unsigned command, const std::string& text) = 0;
  // Shows the window (once its controls are set up).
  virtual void Show() = 0;
  virtual bool IsMinimized() const = 0;
  // Makes the window the foreground window.
  virtual void BringToForeground() = 0;
  // Shows the About box (template 100) modally.
  virtual void ShowAboutBox() = 0;
  // Closes the window; the modal loop has ended.
  virtual void Close() = 0;
};

}  // namespace platform
