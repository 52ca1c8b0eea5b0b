#pragma once
// What the desktop views of the dialog templates share: the user's actions
// in the window go to the dialog's logic as messages for its window on the
// program's loop, and the controls are found by their template ids.
#include <string>

#include "platform/loop/MessageLoop.h"
#include "platform/qt/TemplateDialog.h"
#include "platform/ui/DialogView.h"

namespace platform {

class TemplateDialogView : public DialogView {
 public:
  void SetTitle(const std::string& title) override;
  void SetControlText(int control, const std::string& text) override;
  void ShowControl(int control, bool visible) override;
  void EnableControl(int control, bool enabled) override;
  void SetFocus(int control) override;
  bool IsMinimized() const override;
  // Raises and activates the window.
  void BringToForeground() override;
  void Close() override;

 protected:
  TemplateDialogView(WindowId window, MessageLoop& loop);
  // Where the window sends what the user does.
  TemplateDialog::ActionSink Sink();
  // The view's window, made by the derived view; set before any other call.
  void SetWindow(TemplateDialog& window) { dialog_ = &window; }
  TemplateDialog& Dialog() const { return *dialog_; }
  MessageLoop& Loop() const { return loop_; }

 private:
  WindowId windowId_;
  MessageLoop& loop_;
  TemplateDialog* dialog_ = nullptr;
};

}  // namespace platform
