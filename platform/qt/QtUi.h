#pragma once
// The user interface on the desktop, with Qt Widgets: message boxes and the
// windows of the dialog templates. Needs a QApplication for as long as it
// lives. On a SystemMessageLoop it installs Qt's event pump, so the windows
// stay alive while the program waits; it also passes the desktop session's
// requests to the program's windows.
#include <memory>

#include "platform/ui/Ui.h"

class QApplication;

namespace platform {

class DesktopSession;

class QtUi : public Ui {
 public:
  explicit QtUi(MessageLoop& loop);
  ~QtUi() override;
  QtUi(const QtUi&) = delete;
  QtUi& operator=(const QtUi&) = delete;

  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::unique_ptr<DialogView> CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) override;
  // The language's font for every window, its reading order (mirrored
  // layouts for right to left) and wider dialog units.
  void SetResourceLayout(const ResourceLayout& layout) override;

 protected:
  // For MakeDesktopUi: the UI owns the application it was made with.
  QtUi(MessageLoop& loop, std::unique_ptr<QApplication> application);

 private:
  std::unique_ptr<QApplication> application_;  // first made, last gone
  MessageLoop& loop_;
  std::unique_ptr<DesktopSession> session_;
};

}  // namespace platform
