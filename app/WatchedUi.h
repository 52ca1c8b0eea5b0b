#pragma once
// The user interface as the application hands it to the jobs, counting what
// it shows: every message box and every dialog created. The application
// learns from it whether a job ended without telling the user anything.
#include <memory>
#include <string>

#include "platform/ui/Ui.h"

class WatchedUi : public platform::Ui {
 public:
  explicit WatchedUi(platform::Ui& ui) : ui_(ui) {}

  int ShowMessageBox(const platform::MessageBoxRequest& request) override {
    ++shown_;
    return ui_.ShowMessageBox(request);
  }
  std::unique_ptr<platform::DialogView> CreateDialog(int dialogTemplate, platform::WindowId window,
                                                     platform::MessageLoop& loop) override {
    std::unique_ptr<platform::DialogView> view = ui_.CreateDialog(dialogTemplate, window, loop);
    if (view) ++shown_;
    return view;
  }
  bool BringWindowToForeground(const std::string& title) override { return ui_.BringWindowToForeground(title); }
  void SetResourceLayout(const platform::ResourceLayout& layout) override { ui_.SetResourceLayout(layout); }

  // Boxes and dialogs shown so far.
  unsigned Shown() const { return shown_; }

 private:
  platform::Ui& ui_;
  unsigned shown_ = 0;
};
