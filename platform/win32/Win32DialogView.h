#pragma once
// The window of a dialog template as a modeless Win32 dialog, made from the
// template in the program's resources. The dialog's logic sets it up through
// the DialogView calls; what the user does in it (a push button, Escape or
// the close box, F1, an item of the window menu, a repaint) is posted to the
// program's loop as a message for the dialog's window. The controls are
// found by their template ids and handled by their window class: rich edit
// and static texts, push buttons, the progress bar, drop-down lists and the
// list view in report form. Every control draws on the dialog's background
// colour, white until the logic sets another.
// (No <windows.h> here: its macros would rename the loop's GetMessage,
// PostMessage and DispatchMessage.)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/MessageLoop.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Ui.h"

namespace platform {

class Win32DialogView : public DialogView {
 public:
  // Creates the window, hidden, from `dialogTemplate` in the module
  // `instance` (HINSTANCE), laid out as `layout` says. Handle() is null when
  // the system could not create it.
  Win32DialogView(void* instance, int dialogTemplate, WindowId window, MessageLoop& loop,
                  const ResourceLayout& layout);
  ~Win32DialogView() override;
  Win32DialogView(const Win32DialogView&) = delete;
  Win32DialogView& operator=(const Win32DialogView&) = delete;

  // The dialog window (HWND); null once closed.
  void* Handle() const { return dialog_; }

  void SetTitle(const std::string& title) override;
  void SetControlText(int control, const std::string& text) override;
  void SetControlBold(int control, bool bold) override;
  void ShowControl(int control, bool visible) override;
  void EnableControl(int control, bool enabled) override;
  void SetFocus(int control) override;
  void SetProgressRange(int control, uint32_t low, uint32_t high) override;
  void SetProgressPosition(int control, uint32_t position) override;
  void AddMenuItem(unsigned command, const std::string& text) override;
  void Show() override;
  bool IsMinimized() const override;
  void BringToForeground() override;
  void ShowAboutBox() override;
  void Close() override;

  int AddDropDownEntry(int control, const std::string& text) override;
  int DropDownEntryCount(int control) const override;
  std::string DropDownEntryText(int control, int index) const override;
  void SelectDropDownEntry(int control, int index) override;
  int SelectedDropDownEntry(int control) const override;

  void SetBackgroundColour(uint32_t rgb) override;
  void Redraw() override;
  void Hide() override;

  void InsertListColumn(int control, int column, const std::string& heading, int width) override;
  void InsertListRow(int control, int row, const std::vector<std::string>& texts) override;
  void SetListStyle(int control, bool fullRowSelect, bool gridLines) override;
  std::vector<int> SelectedListRows(int control) const override;
  std::string ListCellText(int control, int row, int column) const override;
  void SetWaitCursor(bool busy) override;

 private:
  struct Procedure;  // the dialog procedure, in the source file
  struct GdiDeleter {
    void operator()(void* object) const;
  };
  using GdiObject = std::unique_ptr<void, GdiDeleter>;

  // The control with the template id and the window class, or null.
  void* Control(int control, const wchar_t* windowClass) const;
  void Post(MessageType type, unsigned id);
  void ApplyLayout(const ResourceLayout& layout);
  // Every text control reads from right to left; a rich edit control's
  // paragraphs are told again after each new text.
  void ReadFromRightToLeft();
  // The control made large enough for its text in its font: a button wider,
  // its neighbours in the row moved aside; a text taller, into the room
  // below it.
  void FitToText(void* control);
  // The bar holds int; a range beyond it is shown in coarser steps.
  int BarValue(uint32_t value) const { return static_cast<int>(value / barScale_); }

  void* instance_;
  WindowId window_;
  MessageLoop& loop_;
  void* dialog_ = nullptr;
  GdiObject background_;  // the brush of the window and its controls
  uint32_t backgroundRgb_ = 0xFFFFFF;
  GdiObject layoutFont_;  // the resource library's font, when it names one
  GdiObject boldFont_;    // for bold texts that are not rich edit controls
  std::vector<unsigned> menuCommands_;
  uint32_t barScale_ = 1;
  void* restoredCursor_ = nullptr;  // HCURSOR to give back after the wait cursor
  bool waitCursor_ = false;
  bool rightToLeft_ = false;  // mirrored, its texts read from right to left
};

}  // namespace platform
