#pragma once
// The user interface of the program: message boxes now, dialogs as they come.
// ConsoleUi writes to the terminal, and the desktop implementation draws
// real windows.
#include <map>
#include <memory>
#include <string>

#include "platform/loop/MessageLoop.h"
#include "platform/ui/DialogView.h"

namespace platform {

enum class MessageBoxIcon { Application, Warning };

struct MessageBoxRequest {
  std::string text;     // line breaks as LF (a CR right after an LF belongs to the break)
  std::string caption;
  MessageBoxIcon icon = MessageBoxIcon::Application;
  bool rightToLeft = false;  // right-aligned, right-to-left reading order
  unsigned helpContext = 0;
};

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// How the dialogs are laid out in the language of the loaded resource
// library.
struct ResourceLayout {
  std::string font;             // a font family for every text; empty: the desktop's
  unsigned widthPercent = 100;  // the templates' widths in percent
  bool rightToLeft = false;     // mirrored dialogs
  std::string language;         // the library's language ("ja", "ar" ...); empty: not known
  // The console's own texts in the language, by key (English for a key
  // without one).
  std::map<std::string, std::string> consoleTexts = {};
};

class Ui {
 public:
  virtual ~Ui() = default;
  // Shows a modal box with one OK button; returns the button that closed it.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // The window of a dialog template; user actions are posted to the loop as
  // messages for the window. Null when the template is unknown.
  virtual std::unique_ptr<DialogView> CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) = 0;
  // Looks for a top-level window with this title, shown by this or another
  // instance of the program, and brings it to the foreground; false when
  // there is none (a console shows no windows).
  virtual bool BringWindowToForeground(const std::string& /*title*/) { return false; }
  // Lays out every later dialog for the loaded resource library's language.
  virtual void SetResourceLayout(const ResourceLayout& /*layout*/) {}
};

}  // namespace platform
