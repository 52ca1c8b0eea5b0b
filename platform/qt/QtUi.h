#pragma once
// The user interface on the desktop, with Qt Widgets: message boxes and the
// windows of the dialog templates. Needs a QApplication for as long as it
// lives. On a SystemMessageLoop it installs Qt's event pump, so the windows
// stay alive while the program waits; it also passes the desktop session's
// requests to the program's windows.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Ui.h"

class QApplication;
class QTranslator;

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
  // layouts for right to left), wider dialog units, and the toolkit's own
  // texts (a message box's OK button) in the language when the system has
  // the toolkit's translation.
  void SetResourceLayout(const ResourceLayout& layout) override;

  // Where the windows send a line for the program's log (what the desktop
  // refused them); without one such lines are dropped.
  void SetLogNote(std::function<void(const std::string&)> note) { note_ = std::move(note); }

 protected:
  // For MakeDesktopUi: the UI owns the application it was made with.
  QtUi(MessageLoop& loop, std::unique_ptr<QApplication> application);

 private:
  std::unique_ptr<QApplication> application_;  // first made, last gone
  MessageLoop& loop_;
  std::unique_ptr<DesktopSession> session_;
  std::function<void(const std::string&)> note_;
  std::unique_ptr<QTranslator> toolkitTexts_;
};

}  // namespace platform
