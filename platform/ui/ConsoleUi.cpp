#include "platform/ui/ConsoleUi.h"

#include <unistd.h>

#include <string>

#include "platform/ui/ConsoleDeviceSelectionView.h"
#include "platform/ui/ConsoleDialogView.h"
#include "platform/ui/ConsoleLanguageLocationView.h"
#include "platform/ui/ConsoleText.h"

namespace platform {

ConsoleUi::ConsoleUi(std::FILE* out, std::FILE* in)
    : out_(out), in_(in), interactive_(in != nullptr && ::isatty(::fileno(in)) == 1) {}

std::string ConsoleBoxText(const MessageBoxRequest& request, std::size_t width, const ConsoleTexts& texts) {
  std::string box = "[" + request.caption + "]";
  if (request.icon == MessageBoxIcon::Warning) box += " " + texts.Text("box.warning");
  return box + "\n" + IndentedConsoleText(request.text, width) + "\n";
}

int ConsoleUi::ShowMessageBox(const MessageBoxRequest& request) {
  const std::string box = ConsoleBoxText(request, TerminalWidth(out_), texts_);
  std::fputs(box.c_str(), out_);
  if (interactive_) {
    std::fputs(ConsolePrompt("[ OK ] " + texts_.Text("box.press-enter"), TerminalWidth(out_)).c_str(), out_);
    std::fflush(out_);
    WaitForConsoleEnter(in_);
    std::fputs("\n", out_);
  }
  std::fflush(out_);
  if (frontSelection_ != nullptr) frontSelection_->Reactivate();
  return kIdOk;
}

std::unique_ptr<DialogView> ConsoleUi::CreateDialog(int dialogTemplate, WindowId window, MessageLoop& loop) {
  if (dialogTemplate == kFirmwareProgressDialog) {
    return std::make_unique<ConsoleDialogView>(window, loop, out_, in_, interactive_, texts_);
  }
  if (dialogTemplate == kLanguageLocationDialog) {
    return std::make_unique<ConsoleLanguageLocationView>(window, loop, out_, in_, texts_);
  }
  if (dialogTemplate == kDeviceSelectionDialog) {
    return std::make_unique<ConsoleDeviceSelectionView>(window, loop, out_, in_, frontSelection_, texts_);
  }
  return nullptr;
}

}  // namespace platform
