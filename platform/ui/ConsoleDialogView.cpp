#include "platform/ui/ConsoleDialogView.h"

#include <unistd.h>

#include <algorithm>

#include "platform/ui/ConsoleText.h"

namespace platform {
namespace {

// Key of the button's label in texts_ and also the id of both Close messages.
constexpr int kCloseButton = 1;
constexpr std::size_t kBarWidth = 40;

// The texts of the progress dialog in the order the window shows them.
constexpr int kTextControls[] = {1001, 1002, 1003, 1004};
// Not among the texts Show prints; it appears when ShowControl makes it visible on a dialog
// already shown.
constexpr int kClosingText = 1005;

}  // namespace

ConsoleDialogView::ConsoleDialogView(WindowId window, MessageLoop& loop, std::FILE* out, std::FILE* in,
                                     bool inputIsTerminal, const ConsoleTexts& texts)
    : window_(window),
      loop_(loop),
      inputWindow_(loop.RegisterWindow([this](const Message& message) {
        if (message.type == MessageType::Command && message.id == static_cast<unsigned>(kCloseButton)) AwaitClose();
        return true;  // never refuses the end of the session
      })),
      out_(out),
      in_(in),
      consoleTexts_(texts),
      inputIsTerminal_(inputIsTerminal && in != nullptr),
      outputIsTerminal_(::isatty(::fileno(out)) == 1) {}

// The registered handler captures this, so it must be gone from the loop before the object is.
ConsoleDialogView::~ConsoleDialogView() { loop_.UnregisterWindow(inputWindow_); }

// Stores the text without printing it. The closing text must therefore be set before ShowControl
// reveals it, and the button's label before AwaitClose reads it.
void ConsoleDialogView::SetControlText(int control, const std::string& text) { texts_[control] = text; }

void ConsoleDialogView::ShowControl(int control, bool visible) {
  visible_[control] = visible;
  if (shown_ && visible && control == kClosingText) {
    EndBarLine();
    std::fprintf(out_, "%s\n", IndentedConsoleText(texts_[control], TerminalWidth(out_)).c_str());
    std::fflush(out_);
  }
}

void ConsoleDialogView::EnableControl(int control, bool enabled) {
  // Calls before Show are dropped, not remembered, so the button has to be enabled after it for
  // Close to be reached.
  if (!shown_ || control != kCloseButton || !enabled) return;
  EndBarLine();
  std::fflush(out_);
  // The dialog may have more to do in the handler that enabled the button;
  // the terminal waits for the user only once that is done.
  loop_.PostMessage(Message{MessageType::Command, inputWindow_, kCloseButton, false});
}

void ConsoleDialogView::AwaitClose() {
  if (inputIsTerminal_) {
    // Keys pressed while the bar ran are no answer to a question not yet
    // asked: Close takes only what is typed after it shows.
    DiscardTypedAhead(in_);
    const std::string question =
        "[ " + WithoutAccelerator(texts_[kCloseButton]) + " ] " + consoleTexts_.Text("box.press-enter");
    std::fputs(ConsolePrompt(question, TerminalWidth(out_)).c_str(), out_);
    std::fflush(out_);
    WaitForConsoleEnter(in_);
    std::fputs("\n", out_);
    std::fflush(out_);
  }
  loop_.PostMessage(Message{MessageType::Command, window_, kCloseButton, false});
}

std::string ConsoleDialogView::WithoutAccelerator(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A single mark is dropped, even at the end of the text, and a pair leaves one: "Save &&
    // &Close" becomes "Save & Close".
    if (text[i] != '&') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

void ConsoleDialogView::EndBarLine() {
  if (barOnScreen_) std::fputs("\n", out_);
  // Clearing the flag makes a second call print nothing until a bar is drawn again.
  barOnScreen_ = false;
}

void ConsoleDialogView::SetProgressRange(int, uint32_t low, uint32_t high) {
  low_ = low;
  // An empty or reversed range becomes one step: 5 to 5 is stored as 5 to 6, which gives
  // DrawProgress a span of 1 to divide by.
  high_ = std::max(high, low + 1);
}

void ConsoleDialogView::SetProgressPosition(int, uint32_t position) {
  position_ = position;
  if (shown_) DrawProgress();
}

std::string ConsoleDialogView::ProgressLine(uint32_t low, uint32_t high, uint32_t position, std::size_t width) {
  const uint32_t span = high > low ? high - low : 1;
  // Positions outside the range are held at its ends, so filled cannot exceed width and the
  // subtraction below cannot wrap around.
  const uint32_t done = position > low ? std::min(position - low, span) : 0;
  // Multiplied in 64 bits, since done can take up all 32. For 0 to 200 at position 50 and width
  // 40, 10 cells are filled and the percentage is 25.
  const std::size_t filled = static_cast<std::size_t>(static_cast<uint64_t>(done) * width / span);
  const int percent = static_cast<int>(static_cast<uint64_t>(done) * 100 / span);
  return "  [" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + std::to_string(percent) + "%";
}

void ConsoleDialogView::DrawProgress() {
  // The bar and its percentage fit the terminal, so that it redraws in place.
  const std::size_t columns = TerminalWidth(out_);
  const std::size_t width = columns > 0 && columns < kBarWidth + 12 ? (columns > 22 ? columns - 12 : 10) : kBarWidth;
  const std::string line = ProgressLine(low_, high_, position_, width);
  if (outputIsTerminal_) {
    std::fprintf(out_, "\r%s", line.c_str());
    barOnScreen_ = true;
  } else {
    // Into a file or pipe: one line at every tenth of the way.
    const uint32_t span = high_ - low_;
    const int percent = static_cast<int>(
        static_cast<uint64_t>(position_ > low_ ? std::min(position_ - low_, span) : 0) * 100 / span);
    if (percent / 10 == lastPercentShown_ / 10 && lastPercentShown_ >= 0) return;
    lastPercentShown_ = percent;
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

void ConsoleDialogView::Show() {
  shown_ = true;
  std::fprintf(out_, "[%s]\n", title_.c_str());
  for (int control : kTextControls) {
    const auto visible = visible_.find(control);
    // A control that ShowControl was never called for counts as visible.
    if (visible != visible_.end() && !visible->second) continue;
    if (!texts_[control].empty()) std::fprintf(out_, "%s\n", IndentedConsoleText(texts_[control], TerminalWidth(out_)).c_str());
  }
  DrawProgress();
}

void ConsoleDialogView::ShowAboutBox() {
  EndBarLine();
  std::fputs("[About Downloader]\n  Downloader Version 1.0\n", out_);
  std::fflush(out_);
}

void ConsoleDialogView::Close() {
  EndBarLine();
  std::fflush(out_);
}

}  // namespace platform
