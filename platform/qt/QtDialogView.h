#pragma once
// The firmware progress dialog (template 102) as a desktop window. The
// dialog's logic sets it up through the DialogView calls; the user's actions
// come back to the logic as messages for its window on the program's loop.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/loop/MessageLoop.h"
#include "platform/qt/TemplateDialogView.h"

namespace platform {

class FirmwareProgressWindow;

class QtDialogView : public TemplateDialogView {
 public:
  QtDialogView(WindowId window, MessageLoop& loop);
  ~QtDialogView() override;
  QtDialogView(const QtDialogView&) = delete;
  QtDialogView& operator=(const QtDialogView&) = delete;

  void SetControlBold(int control, bool bold) override;
  void SetProgressRange(int control, uint32_t low, uint32_t high) override;
  void SetProgressPosition(int control, uint32_t position) override;
  void AddMenuItem(unsigned command, const std::string& text) override;
  void Show() override;
  void ShowAboutBox() override;

  // The window itself, for tests and screenshots.
  FirmwareProgressWindow& Window() const { return *window_; }

 private:
  // The bar holds int; a range beyond it is shown in coarser steps.
  int BarValue(uint32_t value) const { return static_cast<int>(value / barScale_); }

  std::unique_ptr<FirmwareProgressWindow> window_;
  uint32_t barScale_ = 1;
};

}  // namespace platform
