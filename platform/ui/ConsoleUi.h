#pragma once
// The user interface without a display: every box is written to standard
// error. When standard input is a terminal the user presses Enter for OK;
// otherwise OK is implied and the program goes on. A printer selection
// dialog asks its question again once a box over it is closed.
#include <cstdio>

#include "platform/ui/ConsoleTexts.h"
#include "platform/ui/Ui.h"

namespace platform {

class ConsoleDeviceSelectionView;

class ConsoleUi : public Ui {
 public:
  ConsoleUi(std::FILE* out = stderr, std::FILE* in = stdin);
  int ShowMessageBox(const MessageBoxRequest& request) override;
  std::unique_ptr<DialogView> CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) override;
  // The console's own texts in the library's language.
  void SetResourceLayout(const ResourceLayout& layout) override { texts_.Use(layout.consoleTexts); }

 private:
  ConsoleTexts texts_;
  std::FILE* out_;
  std::FILE* in_;
  bool interactive_;
  ConsoleDeviceSelectionView* frontSelection_ = nullptr;
};

// The text of a box as the console shows it: CR dropped, lines indented,
// broken to the width (0: lines kept whole).
std::string ConsoleBoxText(const MessageBoxRequest& request, std::size_t width = 0,
                           const ConsoleTexts& texts = ConsoleTexts::English());

}  // namespace platform
