#pragma once
// The window of a dialog as the dialog's logic sees it: controls addressed by
// the ids of the dialog template, texts, the progress bar, and the window
// itself. The logic (above the platform) decides everything; a view only
// shows. User actions come back as messages to the dialog's window through
// the message loop:
//   Command 1   the default button (Close / OK) was pressed
//   Command 2   Escape, the Cancel button or the window's close box
//               (with the flag set, a command that the view implied because
//               nobody can answer it, such as a console without a terminal)
//   Command N   any other push button, by its control id
//   Help        F1
//   SysCommand  an item of the window's menu (its command number)
//   Paint       the window was shown or uncovered
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Dialog templates the program shows.
inline constexpr int kFirmwareProgressDialog = 102;
inline constexpr int kAboutDialog = 100;
inline constexpr int kLanguageLocationDialog = 130;
inline constexpr int kDeviceSelectionDialog = 235;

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

  // ---- Drop-down lists (template 130). The view keeps each list sorted by
  // display text in the user's order; indexes are positions in that order.
  // A view without such lists keeps these defaults.
  // Adds an entry; returns its index, or a negative value on failure.
  virtual int AddDropDownEntry(int /*control*/, const std::string& /*text*/) { return -1; }
  virtual int DropDownEntryCount(int /*control*/) const { return 0; }
  // The text of an entry; empty for an index out of range.
  virtual std::string DropDownEntryText(int /*control*/, int /*index*/) const { return {}; }
  // Selects an entry; -1 (or any index out of range) selects none.
  virtual void SelectDropDownEntry(int /*control*/, int /*index*/) {}
  // The selected entry, -1 when none.
  virtual int SelectedDropDownEntry(int /*control*/) const { return -1; }

  // ---- The window as a whole.
  // Background colour (0xRRGGBB) of the window and all its controls.
  virtual void SetBackgroundColour(uint32_t /*rgb*/) {}
  // The logic has changed the window's page (controls shown, hidden,
  // retitled): draw the whole window again at once.
  virtual void Redraw() {}
  // Hides the window; it stays hidden until it is closed.
  virtual void Hide() {}

  // List views in report form (a view without the control ignores these).
  // A left-aligned column; a width of 0 pixels hides it.
  virtual void InsertListColumn(int /*control*/, int /*column*/, const std::string& /*heading*/, int /*width*/) {}
  // A row with the texts of its columns, from column 0.
  virtual void InsertListRow(int /*control*/, int /*row*/, const std::vector<std::string>& /*texts*/) {}
  virtual void SetListStyle(int /*control*/, bool /*fullRowSelect*/, bool /*gridLines*/) {}
  // The rows the user has selected, top to bottom.
  virtual std::vector<int> SelectedListRows(int /*control*/) const { return {}; }
  virtual std::string ListCellText(int /*control*/, int /*row*/, int /*column*/) const { return {}; }
  // The wait cursor over the program's windows, while the program is busy.
  virtual void SetWaitCursor(bool /*busy*/) {}
};

}  // namespace platform
