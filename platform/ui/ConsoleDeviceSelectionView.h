#pragma once
// The printer selection dialog (template 235) on the terminal: its title and
// prompt, the device list as numbered lines (the visible columns only), and
// a question. The user types a row's number and Enter to choose it and press
// OK, Enter alone to press OK with the row chosen before, "c" (or ends the
// input) for Cancel, "?" for help: what the keys do, then the dialog's help
// (its version box). After a box the dialog asks again. The columns line up
// by the columns they take on the screen; the question is broken at word
// boundaries to the terminal's width.
//
// Without a terminal on standard input nobody can answer: with one printer
// listed it is chosen and OK is implied; with several, or when the only one
// did not answer, Cancel is implied. Implied commands carry the message's
// flag, and a line on the output says why.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/loop/MessageLoop.h"
#include "platform/ui/ConsoleTexts.h"
#include "platform/ui/DialogView.h"

namespace platform {

class ConsoleDeviceSelectionView : public DialogView {
 public:
  // `front` is the console's record of the selection dialog in front: the
  // view stands there while it lives (ConsoleUi asks it again after a box).
  ConsoleDeviceSelectionView(WindowId window, MessageLoop& loop, std::FILE* out, std::FILE* in,
                             ConsoleDeviceSelectionView*& front, const ConsoleTexts& texts = ConsoleTexts::English());
  ~ConsoleDeviceSelectionView() override;
  ConsoleDeviceSelectionView(const ConsoleDeviceSelectionView&) = delete;
  ConsoleDeviceSelectionView& operator=(const ConsoleDeviceSelectionView&) = delete;

  void SetTitle(const std::string& title) override { title_ = title; }
  void SetControlText(int control, const std::string& text) override { texts_[control] = text; }
  void SetControlBold(int, bool) override {}
  void ShowControl(int, bool) override {}
  void EnableControl(int, bool) override {}
  void SetFocus(int) override {}
  void SetProgressRange(int, uint32_t, uint32_t) override {}
  void SetProgressPosition(int, uint32_t) override {}
  void AddMenuItem(unsigned, const std::string&) override {}
  void Show() override;
  bool IsMinimized() const override { return false; }
  void BringToForeground() override {}
  void ShowAboutBox() override {}
  void Close() override;

  void InsertListColumn(int control, int column, const std::string& heading, int width) override;
  void InsertListRow(int control, int row, const std::vector<std::string>& texts) override;
  std::vector<int> SelectedListRows(int control) const override;
  std::string ListCellText(int control, int row, int column) const override;
  void SetWaitCursor(bool busy) override;

  // The dialog is in front again after a box was closed: it asks again.
  void Reactivate();

  // The list as the terminal shows it: a heading line and one numbered line
  // per row, with the columns that have a width.
  std::string ListText() const;

 private:
  struct Column {
    std::string heading;
    int width;
  };
  // Asks until the answer is a command, and posts it.
  void Ask();
  void Post(unsigned command, bool implied);

  WindowId window_;
  MessageLoop& loop_;
  ConsoleDeviceSelectionView*& front_;
  ConsoleDeviceSelectionView* behind_;
  std::FILE* out_;
  std::FILE* in_;
  const ConsoleTexts& consoleTexts_;
  bool interactive_;
  bool shown_ = false;
  bool closed_ = false;
  std::string title_;
  std::map<int, std::string> texts_;
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
  int selected_ = -1;  // the row the user chose last
};

}  // namespace platform
