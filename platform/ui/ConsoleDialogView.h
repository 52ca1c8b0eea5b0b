#pragma once
// A dialog on the terminal: its texts, then a progress bar that redraws in
// place while it advances. When the Close button becomes enabled the user
// presses Enter; without a terminal on standard input, Close is implied.
#include <cstdio>
#include <map>
#include <string>

#include "platform/loop/MessageLoop.h"
#include "platform/ui/DialogView.h"

namespace platform {

class ConsoleDialogView : public DialogView {
 public:
  ConsoleDialogView(WindowId window, MessageLoop& loop, std::FILE* out, std::FILE* in);

  void SetTitle(const std::string& title) override { title_ = title; }
  void SetControlText(int control, const std::string& text) override;
  void SetControlBold(int, bool) override {}
  void ShowControl(int control, bool visible) override;
  void EnableControl(int control, bool enabled) override;
  void SetFocus(int) override {}
  void SetProgressRange(int, uint32_t low, uint32_t high) override;
  void SetProgressPosition(int, uint32_t position) override;
  void AddMenuItem(unsigned, const std::string&) override {}
  void Show() override;
  bool IsMinimized() const override { return false; }
  void BringToForeground() override {}
  void ShowAboutBox() override;
  void Close() override;

  // The bar as the terminal shows it, for a position in the range.
  static std::string ProgressLine(uint32_t low, uint32_t high, uint32_t position, std::size_t width);

 private:
  void DrawProgress();

  WindowId window_;
  MessageLoop& loop_;
  std::FILE* out_;
  std::FILE* in_;
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  bool shown_ = false;
  std::string title_;
  std::map<int, std::string> texts_;
  std::map<int, bool> visible_;
  uint32_t low_ = 0, high_ = 1, position_ = 0;
  int lastPercentShown_ = -1;
  bool barOnScreen_ = false;
};

}  // namespace platform
