#pragma once
// The window of the firmware progress dialog (template 102): the banner
// across the top, five read-only texts stacked under it, the progress bar,
// and the Close button centred at the bottom. Every control carries its
// template id as its object name ("1", "1000", "1001" ... "1005", "1014",
// "1015"). The title bar has no close box. The window decides nothing: what
// the user does (Close, Escape or a close by the window manager, F1, an item
// of the window menu) goes to the action sink, and the dialog's logic
// answers through the view.
#include "platform/qt/TemplateDialog.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace platform {

class FirmwareProgressWindow : public TemplateDialog {
 public:
  explicit FirmwareProgressWindow(ActionSink sink);

  QProgressBar* ProgressBar() const { return bar_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QMenu* WindowMenu() const { return windowMenu_; }

  // Adds a separator and an item to the window menu, which the menu button
  // at the bottom left and a right click on the window open.
  void AddMenuItem(unsigned command, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  QLabel* MakeText(int id);

  QProgressBar* bar_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  bool watchingExposure_ = false;
};

}  // namespace platform
