#pragma once
// A dialog on the terminal: its texts, then a progress bar that redraws in
// place while it advances. When the Close button becomes enabled the user
// presses Enter; without a terminal on standard input, Close is implied.
// Enabling the button only notes it: the wait for Enter is a message of its
// own on the loop, so whatever the dialog does after enabling the button
// (in the same handler) is done before the terminal waits for the user.
#include <cstdio>
#include <map>
#include <string>

#include "platform/loop/MessageLoop.h"
#include "platform/ui/ConsoleTexts.h"
#include "platform/ui/DialogView.h"

namespace platform {

class ConsoleDialogView : public DialogView {
 public:
  // inputIsTerminal: Enter is awaited on `in`; otherwise Close is implied.
  ConsoleDialogView(WindowId window, MessageLoop& loop, std::FILE* out, std::FILE* in, bool inputIsTerminal,
                    const ConsoleTexts& texts = ConsoleTexts::English());
  ~ConsoleDialogView() override;
  ConsoleDialogView(const ConsoleDialogView&) = delete;
  ConsoleDialogView& operator=(const ConsoleDialogView&) = delete;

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
  // A button's text as the terminal shows it: "&Close" is "Close", "&&" is "&".
  static std::string WithoutAccelerator(const std::string& text);

 private:
  void DrawProgress();
  void EndBarLine();
  // The enabled Close button: waits for Enter (on a terminal), then clicks it.
  void AwaitClose();

  WindowId window_;
  MessageLoop& loop_;
  // The console's own window on the loop: it receives the request to wait
  // for Enter once the handler that enabled Close has returned.
  WindowId inputWindow_;
  std::FILE* out_;
  std::FILE* in_;
  const ConsoleTexts& consoleTexts_;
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
