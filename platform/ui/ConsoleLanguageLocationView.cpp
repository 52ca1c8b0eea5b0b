/*
 * Runs a page of a dialog as printed text and questions, and answers the loop with a button
 * command. The dialog fills texts, lists and visibility first; Show and Redraw both go through
 * Draw, which prints the page and reads the answers before it returns. Each Draw posts exactly one
 * command, whichever way the questions end. Choices are written straight into the lists, so the
 * dialog finds them there when it handles the command.
 */
#include "platform/ui/ConsoleLanguageLocationView.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ui/ConsoleText.h"

namespace platform {
namespace {

// Controls of template 130.
constexpr int kNextButton = 1;
// Also posted at the end of the input, whether or not the page shows the button.
constexpr int kCancelButton = 2;
constexpr int kBackButton = 1025;
constexpr int kLanguageList = 1010;
constexpr int kCountryList = 1011;
constexpr int kTextControls[] = {1006, 1021};
// The labels serve twice: as the line above each printed list and as the start of its question.
constexpr int kLanguageLabel = 1016;
constexpr int kCountryLabel = 1017;

// A whole number from 1 to count, or 0.
int EntryNumber(const std::string& answer, int count) {
  // At most nine digits pass, so atoi cannot overflow an int. Signs and inner blanks are refused
  // too: "+3" gives 0.
  if (answer.empty() || answer.size() > 9 || !std::all_of(answer.begin(), answer.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return 0;
  }
  const int number = std::atoi(answer.c_str());
  return number >= 1 && number <= count ? number : 0;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Blanks alone become empty, so they act like plain Enter.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ConsoleLanguageLocationView::ConsoleLanguageLocationView(WindowId window, MessageLoop& loop, std::FILE* out,
                                                         std::FILE* in)
    : window_(window), loop_(loop), out_(out), in_(in), inputIsTerminal_(in != nullptr && ::isatty(::fileno(in)) == 1) {}

std::string ConsoleLanguageLocationView::ButtonLabel(const std::string& text) {
  std::string label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after a mark is kept as it is: "&Next" gives "Next" and "&&" gives "&".
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    label += text[i];
  }
  return label;
}

int ConsoleLanguageLocationView::AddDropDownEntry(int control, const std::string& text) {
  List& list = lists_[control];
  // Keeps the entries sorted by the user's collation. upper_bound places a new entry after those
  // that compare equal, so duplicates are kept in the order they were added.
  const auto at = std::upper_bound(list.entries.begin(), list.entries.end(), text,
                                   [this](const std::string& a, const std::string& b) { return collation_(a, b); });
  const int index = static_cast<int>(at - list.entries.begin());
  list.entries.insert(at, text);
  // Keeps the selection on the same text: with A and C listed and C selected (1), adding B at 1
  // moves the selection to 2. Indexes returned by earlier calls can shift in the same way, but
  // nothing corrects those.
  if (list.selected >= index) ++list.selected;
  return index;
}

int ConsoleLanguageLocationView::DropDownEntryCount(int control) const {
  const auto list = lists_.find(control);
  return list == lists_.end() ? 0 : static_cast<int>(list->second.entries.size());
}

std::string ConsoleLanguageLocationView::DropDownEntryText(int control, int index) const {
  const auto list = lists_.find(control);
  // An unknown control or an index out of range gives an empty text, which looks the same as an
  // entry that is empty.
  if (list == lists_.end() || index < 0 || index >= static_cast<int>(list->second.entries.size())) return {};
  return list->second.entries[static_cast<std::size_t>(index)];
}

void ConsoleLanguageLocationView::SelectDropDownEntry(int control, int index) {
  // An index outside the list clears the selection, so selected is either -1 or was valid when it
  // was set.
  lists_[control].selected = index >= 0 && index < DropDownEntryCount(control) ? index : -1;
}

int ConsoleLanguageLocationView::SelectedDropDownEntry(int control) const {
  const auto list = lists_.find(control);
  return list == lists_.end() ? -1 : list->second.selected;
}

bool ConsoleLanguageLocationView::IsVisible(int control) const {
  const auto visible = visible_.find(control);
  // A control that was never shown or hidden explicitly counts as visible.
  return visible == visible_.end() || visible->second;
}

bool ConsoleLanguageLocationView::IsEnabled(int control) const {
  const auto enabled = enabled_.find(control);
  // A hidden control is never enabled, whatever EnableControl stored for it, so its letter is
  // neither offered nor accepted.
  return IsVisible(control) && (enabled == enabled_.end() || enabled->second);
}

void ConsoleLanguageLocationView::Show() {
  shown_ = true;
  Draw();
}

void ConsoleLanguageLocationView::Redraw() {
  // Does nothing before Show or after Hide, which keeps a hidden page from asking questions.
  if (shown_ && !hidden_) Draw();
}

void ConsoleLanguageLocationView::Post(unsigned command) {
  // Pushes out what was printed before the command is queued.
  std::fflush(out_);
  loop_.PostMessage(Message{MessageType::Command, window_, command, false});
}

void ConsoleLanguageLocationView::Draw() {
  std::fprintf(out_, "[%s]\n", title_.c_str());
  for (int control : kTextControls) {
    if (IsVisible(control) && !texts_[control].empty()) {
      std::fprintf(out_, "%s\n", IndentedConsoleText(texts_[control], TerminalWidth(out_)).c_str());
    }
  }
  // The lists are printed and asked for only as a pair; if either is hidden, the page is treated
  // as one with buttons alone.
  const bool listsShown = IsVisible(kLanguageList) && IsVisible(kCountryList);
  if (listsShown) {
    DrawList(kLanguageLabel, kLanguageList);
    DrawList(kCountryLabel, kCountryList);
  }
  if (!inputIsTerminal_) {
    // Nobody to ask: the default button with the entries as they are.
    std::fprintf(out_, "  [ %s ]\n", ButtonLabel(texts_[kNextButton]).c_str());
    Post(kNextButton);
    return;
  }
  if (!listsShown) {
    AskForButton();
    return;
  }
  // The order matters: a button or the end of the input at the first question skips the second and
  // Next, because AskForEntry has already posted its command.
  if (AskForEntry(kLanguageLabel, kLanguageList) && AskForEntry(kCountryLabel, kCountryList)) Post(kNextButton);
}

void ConsoleLanguageLocationView::DrawList(int label, int control) {
  const List& list = lists_[control];
  std::fprintf(out_, "  %s\n", texts_[label].c_str());
  if (list.entries.empty()) std::fputs("      (no entries)\n", out_);
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const bool current = static_cast<int>(i) == list.selected;
    const std::string& text = list.entries[i];
    std::fprintf(out_, "  %s %3zu  %s\n", current ? "*" : " ", i + 1, text.empty() ? "(empty)" : text.c_str());
  }
}

std::string ConsoleLanguageLocationView::ButtonHints() const {
  std::string hints;
  // This method is const, so it cannot use operator[], which would insert a missing label; count
  // guards the call to at.
  if (IsEnabled(kBackButton)) hints += ", b = " + ButtonLabel(texts_.count(kBackButton) ? texts_.at(kBackButton) : "");
  if (IsEnabled(kCancelButton)) {
    hints += ", c = " + ButtonLabel(texts_.count(kCancelButton) ? texts_.at(kCancelButton) : "");
  }
  return hints;
}

unsigned ConsoleLanguageLocationView::ButtonOfLetter(const std::string& answer) const {
  // A letter whose button is not available gives 0, and the caller then rejects it like any other
  // wrong answer.
  if ((answer == "b" || answer == "B") && IsEnabled(kBackButton)) return kBackButton;
  if ((answer == "c" || answer == "C") && IsEnabled(kCancelButton)) return kCancelButton;
  return 0;
}

// Repeats the question until it gets a usable answer. An entry chosen here stays selected even if
// the next question is answered with Back or Cancel.
bool ConsoleLanguageLocationView::AskForEntry(int label, int control) {
  List& list = lists_[control];
  const int count = static_cast<int>(list.entries.size());
  for (;;) {
    // The text alone cannot tell an empty entry from no selection, so the prompt below tests
    // selected again.
    const std::string current = list.selected >= 0 ? list.entries[static_cast<std::size_t>(list.selected)] : "";
    std::fprintf(out_, "  %s [", texts_[label].c_str());
    if (count > 0) std::fprintf(out_, "1-%d, ", count);
    if (list.selected >= 0) {
      std::fprintf(out_, "Enter keeps %s", current.empty() ? "(empty)" : current.c_str());
    } else {
      std::fputs("Enter keeps the printer's setting", out_);
    }
    std::fprintf(out_, "%s] ", ButtonHints().c_str());
    std::fflush(out_);
    std::string answer;
    if (!ReadConsoleLine(in_, answer)) {
      std::fputs("\n", out_);
      Post(kCancelButton);  // the end of the input: Escape
      return false;
    }
    answer = Trimmed(answer);
    // Enter changes nothing; with no entry selected, the selection stays at -1.
    if (answer.empty()) return true;
    if (const unsigned button = ButtonOfLetter(answer); button != 0) {
      Post(button);
      return false;
    }
    if (const int number = EntryNumber(answer, count); number != 0) {
      // The typed number becomes an index: "3" selects entry 2.
      list.selected = number - 1;
      std::fprintf(out_, "    %s\n", list.entries[static_cast<std::size_t>(list.selected)].c_str());
      return true;
    }
    std::fprintf(out_, "    Please enter a number from 1 to %d, or press Enter.\n", count);
  }
}

// The question for pages without lists. It returns only after posting a command, so Draw has
// nothing left to do afterwards.
void ConsoleLanguageLocationView::AskForButton() {
  for (;;) {
    std::fprintf(out_, "  [Enter = %s%s] ", ButtonLabel(texts_[kNextButton]).c_str(), ButtonHints().c_str());
    std::fflush(out_);
    std::string answer;
    if (!ReadConsoleLine(in_, answer)) {
      std::fputs("\n", out_);
      Post(kCancelButton);
      return;
    }
    answer = Trimmed(answer);
    if (answer.empty()) {
      Post(kNextButton);
      return;
    }
    // Anything other than Enter or an available letter, including a number, falls through to the
    // hint and is asked again.
    if (const unsigned button = ButtonOfLetter(answer); button != 0) {
      Post(button);
      return;
    }
    std::fputs("    Please press Enter, or type one of the letters shown.\n", out_);
  }
}

}  // namespace platform
