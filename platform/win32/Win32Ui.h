#pragma once
// The user interface of the Windows program on the system's own windows: its
// message boxes, and the dialog templates of the program's resources as
// modeless dialogs whose user actions come to the program's loop. Create it
// on the GUI thread, after the loop (Win32MessageLoop), and keep it while
// dialogs live. (No <windows.h> here: its macros would rename CreateDialog,
// GetMessage and PostMessage.)
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Ui.h"

namespace platform {

class Win32Ui : public Ui {
 public:
  // `instance` is the HINSTANCE that holds the dialog templates and the
  // application's icon (icon resource 128): the program's own module.
  explicit Win32Ui(void* instance);
  // The same; while a message box is open, the loop goes on running the
  // program's windows and timers (without a loop the box holds the thread).
  Win32Ui(void* instance, MessageLoop& loop);
  // The same, with the dialogs' templates (and the About box's) from the
  // module `templates` names at each dialog's creation, the loaded resource
  // library of the user's language, or null for the program's own.
  Win32Ui(void* instance, MessageLoop& loop, std::function<void*()> templates);
  ~Win32Ui() override;
  Win32Ui(const Win32Ui&) = delete;
  Win32Ui& operator=(const Win32Ui&) = delete;

  int ShowMessageBox(const MessageBoxRequest& request) override;
  // The firmware progress, language and location, and printer selection
  // dialogs; null for another template or when the system cannot create it.
  std::unique_ptr<DialogView> CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) override;
  // Restores the window if it is minimised and makes it the foreground
  // window; false when there is none or the system kept another window in
  // front (what happened goes to the log note).
  bool BringWindowToForeground(const std::string& title) override;
  // Mirrored dialogs for right to left, the language's font in every
  // control, and the templates' widths scaled.
  void SetResourceLayout(const ResourceLayout& layout) override;

  // Where a line for the program's log goes (a raise the system refused);
  // without one such lines are dropped.
  void SetLogNote(std::function<void(const std::string&)> note) { note_ = std::move(note); }

 private:
  // The module of the dialog templates now.
  void* TemplateModule() const;

  void* instance_;
  MessageLoop* loop_ = nullptr;
  std::function<void*()> templates_;
  void* richEdit_ = nullptr;  // the rich edit library (HMODULE) the templates' texts need
  ResourceLayout layout_;
  std::function<void(const std::string&)> note_;
};

}  // namespace platform
