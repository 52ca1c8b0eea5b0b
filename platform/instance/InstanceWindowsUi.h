#pragma once
// The program's user interface, with the search for another copy's window:
// a window titled so is looked for by asking the copy that holds the
// instance name (see InstanceWindows.h). Everything else is the wrapped UI's.
#include "platform/instance/InstanceWindows.h"
#include "platform/ui/Ui.h"

namespace platform {

class InstanceWindowsUi : public Ui {
 public:
  InstanceWindowsUi(Ui& ui, const InstanceWindows& windows) : ui_(ui), windows_(windows) {}

  int ShowMessageBox(const MessageBoxRequest& request) override { return ui_.ShowMessageBox(request); }
  std::unique_ptr<DialogView> CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) override {
    return ui_.CreateDialog(dialogTemplate, window, loop);
  }
  // True when the other copy raised its window with the title.
  bool BringWindowToForeground(const std::string& title) override {
    return windows_.AskToRaise(title) == WindowAnswer::Found;
  }
  void SetResourceLayout(const ResourceLayout& layout) override { ui_.SetResourceLayout(layout); }

 private:
  Ui& ui_;
  const InstanceWindows& windows_;
};

}  // namespace platform
