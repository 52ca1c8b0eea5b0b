#pragma once
// The language and location dialog (template 130) as a desktop window. The
// dialog's logic sets it up through the DialogView calls; the user's actions
// come back to the logic as messages for its window on the program's loop.
// The drop-down lists keep their entries in the user's order of texts.
#include <functional>
#include <memory>
#include <string>

#include "platform/loop/MessageLoop.h"
#include "platform/qt/LocaleAwareLess.h"
#include "platform/qt/TemplateDialogView.h"

namespace platform {

class LanguageLocationWindow;

class QtLanguageLocationView : public TemplateDialogView {
 public:
  // `note` takes a line for the program's log (a window manager that keeps
  // the window from the front).
  QtLanguageLocationView(WindowId window, MessageLoop& loop, std::function<void(const std::string&)> note,
                         LocaleAwareLess order = LocaleAwareLess());
  ~QtLanguageLocationView() override;
  QtLanguageLocationView(const QtLanguageLocationView&) = delete;
  QtLanguageLocationView& operator=(const QtLanguageLocationView&) = delete;

  void SetControlBold(int, bool) override {}
  void SetProgressRange(int, uint32_t, uint32_t) override {}
  void SetProgressPosition(int, uint32_t) override {}
  void AddMenuItem(unsigned, const std::string&) override {}
  void Show() override;
  // Raises and activates the window (restoring it when minimized). A
  // window manager may refuse to give it the focus: that is noted once.
  void BringToForeground() override;
  void ShowAboutBox() override {}

  int AddDropDownEntry(int control, const std::string& text) override;
  int DropDownEntryCount(int control) const override;
  std::string DropDownEntryText(int control, int index) const override;
  void SelectDropDownEntry(int control, int index) override;
  int SelectedDropDownEntry(int control) const override;
  void SetBackgroundColour(uint32_t rgb) override;
  void Redraw() override;
  void Hide() override;

  // The window itself, for tests and screenshots.
  LanguageLocationWindow& Window() const { return *window_; }

 private:
  void CheckActivation();

  std::function<void(const std::string&)> note_;
  LocaleAwareLess order_;
  std::unique_ptr<LanguageLocationWindow> window_;
  bool activationChecked_ = false;
};

}  // namespace platform
