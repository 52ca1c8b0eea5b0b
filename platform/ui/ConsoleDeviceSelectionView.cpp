/*
 * Runs a dialog for choosing one row over plain text streams. Headings, rows and control texts are
 * collected first; Show then prints them through ListText and either asks a question or, without a
 * terminal, decides by itself. Each round ends in a message posted to the loop rather than a
 * direct call. A row chosen in that round is stored in selected_ before OK is posted, because
 * SelectedListRows reports it from there. The views also chain themselves through a shared front
 * pointer, each remembering the one it replaced.
 */
#include "platform/ui/ConsoleDeviceSelectionView.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "platform/ui/ConsoleText.h"

namespace platform {
namespace {

// The button ids serve twice: as keys into texts_ for the labels and as the command numbers that
// Post sends.
constexpr unsigned kOkButton = 1;
constexpr unsigned kCancelButton = 2;
constexpr int kDeviceList = 1022;
constexpr int kPromptText = 1024;

// A button's text without its accelerator mark.
std::string ButtonText(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after a mark is copied without being looked at, so "&OK" gives "OK" and "&&"
    // gives "&"; a single mark at the very end stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  // Blank text has to leave here, since substr throws when it starts at npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

ConsoleDeviceSelectionView::ConsoleDeviceSelectionView(WindowId window, MessageLoop& loop, std::FILE* out,
                                                       std::FILE* in, ConsoleDeviceSelectionView*& front,
                                                       const ConsoleTexts& texts)
    : window_(window),
      loop_(loop),
      front_(front),
      behind_(front),
      out_(out),
      in_(in),
      consoleTexts_(texts),
      interactive_(in != nullptr && ::isatty(::fileno(in)) == 1) {
  // The initializer list has already saved the earlier pointer in behind_; after this assignment
  // it could not be recovered.
  front_ = this;
}

ConsoleDeviceSelectionView::~ConsoleDeviceSelectionView() {
  // If a newer view has taken the front, the pointer belongs to that view and is left as it is.
  if (front_ == this) front_ = behind_;
}

void ConsoleDeviceSelectionView::InsertListColumn(int control, int column, const std::string& heading, int width) {
  if (control != kDeviceList) return;
  // Inserting outside the vector is undefined, so a position out of range moves to the nearest
  // end: with two columns, 9 becomes 2 and appends.
  const auto at = columns_.begin() + std::clamp<std::ptrdiff_t>(column, 0, static_cast<std::ptrdiff_t>(columns_.size()));
  columns_.insert(at, Column{heading, width});
}

void ConsoleDeviceSelectionView::InsertListRow(int control, int row, const std::vector<std::string>& texts) {
  if (control != kDeviceList) return;
  const auto at = rows_.begin() + std::clamp<std::ptrdiff_t>(row, 0, static_cast<std::ptrdiff_t>(rows_.size()));
  rows_.insert(at, texts);
}

// The result holds one row at most, and none until a row has been chosen.
std::vector<int> ConsoleDeviceSelectionView::SelectedListRows(int control) const {
  if (control != kDeviceList || selected_ < 0) return {};
  return {selected_};
}

std::string ConsoleDeviceSelectionView::ListCellText(int control, int row, int column) const {
  if (control != kDeviceList || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
  const std::vector<std::string>& texts = rows_[static_cast<std::size_t>(row)];
  // A row may hold fewer cells than there are columns; a cell it lacks reads as empty.
  return column >= 0 && static_cast<std::size_t>(column) < texts.size() ? texts[static_cast<std::size_t>(column)] : "";
}

std::string ConsoleDeviceSelectionView::ListText() const {
  // The visible columns and how wide each is on the terminal.
  std::vector<std::size_t> shown;
  std::vector<std::size_t> widths;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    // A hidden column keeps its index, so shown holds original column numbers, while widths runs
    // parallel to shown and not to columns_.
    if (columns_[c].width <= 0) continue;
    std::size_t width = ScreenColumns(columns_[c].heading);
    for (const auto& row : rows_) {
      if (c < row.size()) width = std::max(width, ScreenColumns(row[c]));
    }
    shown.push_back(c);
    widths.push_back(width);
  }
  // The row count is also the highest number printed, so its digits give the width: 12 rows need
  // two columns. The subtraction in line() therefore cannot wrap below zero.
  const std::size_t numberWidth = std::to_string(rows_.size()).size();
  auto line = [&](const std::string& number, auto&& cell) {
    std::string text = "  " + std::string(numberWidth - ScreenColumns(number), ' ') + number;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      text += "  ";
      text += i + 1 < shown.size() ? PaddedToColumns(cell(shown[i]), widths[i]) : cell(shown[i]);
    }
    // For a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // text is erased. A list whose shown headings are all empty thus gets no heading line.
    text.erase(text.find_last_not_of(' ') + 1);
    return text.empty() ? text : text + "\n";
  };
  std::string text = line("", [&](std::size_t c) { return columns_[c].heading; });
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    // Numbers start at 1 for the user; Ask subtracts 1 again to get the row's index.
    text += line(std::to_string(r + 1), [&](std::size_t c) { return c < rows_[r].size() ? rows_[r][c] : ""; });
  }
  return text;
}

void ConsoleDeviceSelectionView::Show() {
  shown_ = true;
  // Only what is typed once the list shows chooses from it.
  if (interactive_) DiscardTypedAhead(in_);
  std::fprintf(out_, "[%s]\n", title_.c_str());
  if (!texts_[kPromptText].empty()) {
    std::fprintf(out_, "%s\n", IndentedConsoleText(texts_[kPromptText], TerminalWidth(out_)).c_str());
  }
  std::fputs(ListText().c_str(), out_);
  std::fputs("\n", out_);
  if (interactive_) {
    Ask();
  } else if (rows_.size() == 1) {
    // The row must be chosen before the command is posted, or SelectedListRows would have nothing
    // to report for OK.
    selected_ = 0;
    std::fprintf(out_, "  %s\n", consoleTexts_.Text("select.no-terminal-one", {ListCellText(kDeviceList, 0, 0)}).c_str());
    Post(kOkButton, true);
  } else {
    // An empty list ends up here too, not just one with several rows.
    std::fprintf(out_, "  %s\n",
                 consoleTexts_.Text("select.no-terminal-many", {std::to_string(rows_.size()), ButtonText(texts_[kCancelButton])})
                     .c_str());
    Post(kCancelButton, true);
  }
  std::fflush(out_);
}

void ConsoleDeviceSelectionView::Reactivate() {
  if (!shown_ || closed_) return;
  if (interactive_) {
    Ask();
  } else {
    // Implying OK once more would choose the same row again with nobody there to change it, so
    // this round ends in Cancel.
    std::fprintf(out_, "  %s\n", consoleTexts_.Text("select.no-terminal-again", {ButtonText(texts_[kCancelButton])}).c_str());
    Post(kCancelButton, true);
  }
  std::fflush(out_);
}

void ConsoleDeviceSelectionView::Ask() {
  const std::string ok = ButtonText(texts_[kOkButton]);
  const std::string cancel = ButtonText(texts_[kCancelButton]);
  for (;;) {
    const std::string question =
        selected_ >= 0 ? consoleTexts_.Text("select.ask-again", {ok, std::to_string(selected_ + 1), cancel})
                       : consoleTexts_.Text("select.ask", {ok, cancel});
    std::fputs(ConsolePrompt(question, TerminalWidth(out_)).c_str(), out_);
    std::fflush(out_);
    std::string line;
    // The end of the input has to leave the loop, since asking again could bring no answer.
    if (!ReadConsoleLine(in_, line)) {
      std::fputs("\n", out_);
      Post(kCancelButton, false);
      return;
    }
    const std::string answer = Trimmed(line);
    // Enter posts OK even when no row was chosen yet; SelectedListRows is then empty, and the
    // handler of the command must expect that.
    if (answer.empty()) {
      Post(kOkButton, false);
      return;
    }
    if (answer == "c" || answer == "C") {
      Post(kCancelButton, false);
      return;
    }
    if (answer == "?") {
      // What the keys do, then the dialog's own help; the question comes
      // again once its box is closed.
      std::fprintf(out_, "%s\n", IndentedConsoleText(consoleTexts_.Text("select.help", {ok, cancel}), TerminalWidth(out_)).c_str());
      loop_.PostMessage(Message{MessageType::Help, window_, 0, false});
      // The loop has to run to deliver the help message, so the method returns here and Reactivate
      // starts the next round.
      return;
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
    // The whole answer must be a number in range: "3x" stops before the end, "-1" does not parse
    // as unsigned, a value too large reports an error, and "0" fails the lower bound.
    if (error == std::errc() && end == answer.data() + answer.size() && number >= 1 && number <= rows_.size()) {
      selected_ = static_cast<int>(number) - 1;
      Post(kOkButton, false);
      return;
    }
    const std::string notListed =
        consoleTexts_.Text("select.not-listed", {ShownAsTyped(answer), std::to_string(rows_.size())});
    std::fprintf(out_, "%s\n", IndentedConsoleText(notListed, TerminalWidth(out_)).c_str());
  }
}

void ConsoleDeviceSelectionView::Post(unsigned command, bool implied) {
  loop_.PostMessage(Message{MessageType::Command, window_, command, implied});
}

void ConsoleDeviceSelectionView::SetWaitCursor(bool busy) {
  if (!busy) return;
  std::fprintf(out_, "  %s\n", consoleTexts_.Text("select.checking").c_str());
  std::fflush(out_);
}

void ConsoleDeviceSelectionView::Close() {
  // From here on Reactivate does nothing, so a box closed later brings no further question.
  closed_ = true;
  std::fflush(out_);
}

}  // namespace platform
