#pragma once
// The language and location dialog (template 130) on the terminal. Each time
// the window is drawn it writes the page's texts and, on the language and
// location page, each list numbered with its current entry marked, right
// before its question: a number chooses an entry, Enter keeps the marked
// one, "b" and "c" stand for Back and Cancel where the page shows them, and
// the end of the input for Escape. The answer goes back to the dialog as the
// button's command. When standard input is not a terminal the default
// button is implied with the entries as they are.
//
// A list is laid out in columns across the terminal's width, aligned by the
// columns its names take on the screen; one longer than the terminal's
// height is shown a screenful at a time (Enter shows the next). Questions
// are broken at word boundaries to the width.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/loop/MessageLoop.h"
#include "platform/text/UserCollation.h"
#include "platform/ui/ConsoleTexts.h"
#include "platform/ui/DialogView.h"

namespace platform {

class ConsoleLanguageLocationView : public DialogView {
 public:
  ConsoleLanguageLocationView(WindowId window, MessageLoop& loop, std::FILE* out, std::FILE* in,
                              const ConsoleTexts& texts = ConsoleTexts::English());

  void SetTitle(const std::string& title) override { title_ = title; }
  void SetControlText(int control, const std::string& text) override { texts_[control] = text; }
  void SetControlBold(int, bool) override {}
  void ShowControl(int control, bool visible) override { visible_[control] = visible; }
  void EnableControl(int control, bool enabled) override { enabled_[control] = enabled; }
  void SetFocus(int) override {}
  void SetProgressRange(int, uint32_t, uint32_t) override {}
  void SetProgressPosition(int, uint32_t) override {}
  void AddMenuItem(unsigned, const std::string&) override {}
  void Show() override;
  bool IsMinimized() const override { return false; }
  void BringToForeground() override {}
  void ShowAboutBox() override {}
  void Close() override { std::fflush(out_); }

  int AddDropDownEntry(int control, const std::string& text) override;
  int DropDownEntryCount(int control) const override;
  std::string DropDownEntryText(int control, int index) const override;
  void SelectDropDownEntry(int control, int index) override;
  int SelectedDropDownEntry(int control) const override;
  void Redraw() override;
  void Hide() override { hidden_ = true; }

  // A button's text as the console shows it: "&" marks of the access key
  // removed ("&&" stays one "&").
  static std::string ButtonLabel(const std::string& text);

 private:
  struct List {
    std::vector<std::string> entries;  // in the user's order
    int selected = -1;
  };

  void Draw();
  // The list's entries as the terminal shows them, in columns.
  std::vector<std::string> ListLines(int control) const;
  void DrawList(int label, int control);
  // Shows the list and asks for an entry of it; false when the answer was
  // a button (already posted).
  bool AskForEntry(int label, int control);
  void Write(const std::string& text);
  // Asks on the firmware page for Next, Back or Cancel.
  void AskForButton();
  // The button a letter stands for on this page, 0 for none.
  unsigned ButtonOfLetter(const std::string& answer) const;
  std::string ButtonHints() const;
  bool IsVisible(int control) const;
  bool IsEnabled(int control) const;
  void Post(unsigned command);

  WindowId window_;
  MessageLoop& loop_;
  std::FILE* out_;
  std::FILE* in_;
  const ConsoleTexts& consoleTexts_;
  bool inputIsTerminal_;
  bool shown_ = false;
  bool hidden_ = false;
  UserCollation collation_;
  std::string title_;
  std::map<int, std::string> texts_;
  std::map<int, bool> visible_;
  std::map<int, bool> enabled_;
  std::map<int, List> lists_;
};

}  // namespace platform
