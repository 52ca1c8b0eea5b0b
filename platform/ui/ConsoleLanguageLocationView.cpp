/*
 * Turns a paged dialog with two drop-down lists into text questions and answers. The dialog fills
 * in texts, visibility and list entries, and Show or Redraw then calls Draw, which picks the form
 * of the page from what is visible: two lists asked one after the other, or a single question
 * about the buttons. Choices are stored in lists_, where SelectedDropDownEntry finds them, and
 * each drawing ends by posting exactly one button command to the loop. Redraw works only between
 * Show and Hide. Blanks around an answer are dropped, so a line of spaces counts as Enter.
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
// These ids are both keys into the maps of texts and states and the command numbers posted for the
// buttons.
constexpr int kCancelButton = 2;
constexpr int kBackButton = 1025;
constexpr int kLanguageList = 1010;
constexpr int kCountryList = 1011;
// These texts are written above the lists or the button question, in this order, and are skipped
// when hidden or empty.
constexpr int kTextControls[] = {1006, 1021};
constexpr int kLanguageLabel = 1016;
constexpr int kCountryLabel = 1017;

// A whole number from 1 to count, or 0.
int EntryNumber(const std::string& answer, int count) {
  // Nine digits at most keep the value within an int, as 999999999 still fits, so atoi below
  // cannot overflow. Signs and inner blanks are refused as well.
  if (answer.empty() || answer.size() > 9 || !std::all_of(answer.begin(), answer.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return 0;
  }
  const int number = std::atoi(answer.c_str());
  // Zero can mean "no entry" because entries are numbered from 1: with a count of 20, "007" gives
  // 7, while "0" and "21" give 0.
  return number >= 1 && number <= count ? number : 0;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Without this return, substr would throw for a text of blanks.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ConsoleLanguageLocationView::ConsoleLanguageLocationView(WindowId window, MessageLoop& loop, std::FILE* out,
                                                         std::FILE* in, const ConsoleTexts& texts)
    : window_(window),
      loop_(loop),
      out_(out),
      in_(in),
      consoleTexts_(texts),
      inputIsTerminal_(in != nullptr && ::isatty(::fileno(in)) == 1) {}

void ConsoleLanguageLocationView::Write(const std::string& text) { std::fputs(text.c_str(), out_); }

std::string ConsoleLanguageLocationView::ButtonLabel(const std::string& text) {
  std::string label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skipping the mark and copying what follows keeps one "&" of a pair; a mark at the very end
    // has nothing after it and stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    label += text[i];
  }
  return label;
}

// Inserts the entry at its sorted place and returns that index. The index holds only until another
// entry sorts in before it, so callers should not keep indices while they are still filling the
// list.
int ConsoleLanguageLocationView::AddDropDownEntry(int control, const std::string& text) {
  List& list = lists_[control];
  // The search relies on the entries being sorted already, which holds because they are added
  // nowhere else. An entry equal to an existing one goes after it.
  const auto at = std::upper_bound(list.entries.begin(), list.entries.end(), text,
                                   [this](const std::string& a, const std::string& b) { return collation_(a, b); });
  const int index = static_cast<int>(at - list.entries.begin());
  list.entries.insert(at, text);
  // The selection follows its entry when that entry moves down: with 2 selected, an insertion at 1
  // makes it 3. No selection is -1, which is below any index and so stays.
  if (list.selected >= index) ++list.selected;
  return index;
}

int ConsoleLanguageLocationView::DropDownEntryCount(int control) const {
  const auto list = lists_.find(control);
  return list == lists_.end() ? 0 : static_cast<int>(list->second.entries.size());
}

std::string ConsoleLanguageLocationView::DropDownEntryText(int control, int index) const {
  const auto list = lists_.find(control);
  if (list == lists_.end() || index < 0 || index >= static_cast<int>(list->second.entries.size())) return {};
  return list->second.entries[static_cast<std::size_t>(index)];
}

void ConsoleLanguageLocationView::SelectDropDownEntry(int control, int index) {
  // An index outside the list clears the selection, so a stored one is either -1 or a valid index
  // that AskForEntry can use unchecked.
  lists_[control].selected = index >= 0 && index < DropDownEntryCount(control) ? index : -1;
}

int ConsoleLanguageLocationView::SelectedDropDownEntry(int control) const {
  const auto list = lists_.find(control);
  return list == lists_.end() ? -1 : list->second.selected;
}

bool ConsoleLanguageLocationView::IsVisible(int control) const {
  const auto visible = visible_.find(control);
  // A control whose visibility was never set counts as visible; IsEnabled treats its own map the
  // same way.
  return visible == visible_.end() || visible->second;
}

bool ConsoleLanguageLocationView::IsEnabled(int control) const {
  const auto enabled = enabled_.find(control);
  // A hidden button counts as disabled, so its hint and its letter disappear together.
  return IsVisible(control) && (enabled == enabled_.end() || enabled->second);
}

void ConsoleLanguageLocationView::Show() {
  shown_ = true;
  Draw();
}

void ConsoleLanguageLocationView::Redraw() {
  if (shown_ && !hidden_) Draw();
}

void ConsoleLanguageLocationView::Post(unsigned command) {
  // What was written must reach the terminal before the command is handled, as that may lead to
  // other output.
  std::fflush(out_);
  loop_.PostMessage(Message{MessageType::Command, window_, command, false});
}

void ConsoleLanguageLocationView::Draw() {
  // Keys pressed while the printer was checked or the page before was
  // handled are no answer to this page's questions: only what is typed
  // once the page shows counts (an Enter on the firmware page starts an
  // update).
  if (inputIsTerminal_) DiscardTypedAhead(in_);
  std::fprintf(out_, "[%s]\n", title_.c_str());
  for (int control : kTextControls) {
    if (IsVisible(control) && !texts_[control].empty()) {
      std::fprintf(out_, "%s\n", IndentedConsoleText(texts_[control], TerminalWidth(out_)).c_str());
    }
  }
  // Both lists must be visible for the list questions; if either is hidden, the page is treated as
  // one with buttons alone.
  const bool listsShown = IsVisible(kLanguageList) && IsVisible(kCountryList);
  if (!inputIsTerminal_) {
    // Nobody to ask: the default button with the entries as they are.
    if (listsShown) {
      DrawList(kLanguageLabel, kLanguageList);
      DrawList(kCountryLabel, kCountryList);
    }
    std::fprintf(out_, "  [ %s ]\n", ButtonLabel(texts_[kNextButton]).c_str());
    Post(kNextButton);
    return;
  }
  if (!listsShown) {
    AskForButton();
    return;
  }
  // A false result means that a button was already posted. The && then skips the second question
  // and Next, so no second command follows the first.
  if (AskForEntry(kLanguageLabel, kLanguageList) && AskForEntry(kCountryLabel, kCountryList)) Post(kNextButton);
}

std::vector<std::string> ConsoleLanguageLocationView::ListLines(int control) const {
  const auto found = lists_.find(control);
  // The placeholder line keeps the result from being empty, so the user sees that the list has no
  // entries.
  if (found == lists_.end() || found->second.entries.empty()) return {"      " + consoleTexts_.Text("lists.no-entries")};
  const List& list = found->second;
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    // The number is set right-aligned in four places after one place for the mark: a chosen entry
    // 7 begins with three blanks, "*7" and two blanks. The size test keeps the unsigned
    // subtraction from wrapping for numbers of five digits or more.
    const std::string number = std::to_string(i + 1);
    const std::string& text = list.entries[i];
    // The mark of the chosen entry stands right before its number: in lists
    // of several columns a mark set apart would seem to end the cell before.
    cells.push_back(std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') +
                    (static_cast<int>(i) == list.selected ? "*" : " ") + number + "  " +
                    (text.empty() ? consoleTexts_.Text("lists.empty") : text));
  }
  return CellsInColumns(cells, TerminalWidth(out_));
}

// Used where no question follows; AskForEntry prints the list itself because it may have to split
// it into screenfuls.
void ConsoleLanguageLocationView::DrawList(int label, int control) {
  std::fprintf(out_, "  %s\n", texts_[label].c_str());
  for (const std::string& line : ListLines(control)) std::fprintf(out_, "%s\n", line.c_str());
}

std::string ConsoleLanguageLocationView::ButtonHints() const {
  std::string hints;
  // Each hint brings its own leading comma, because the callers always put some text before it
  // inside the brackets.
  if (IsEnabled(kBackButton)) {
    // The method is const, so operator[], which may insert a key, is not available; a missing text
    // becomes an empty label.
    hints += ", " + consoleTexts_.Text("buttons.back", {ButtonLabel(texts_.count(kBackButton) ? texts_.at(kBackButton) : "")});
  }
  if (IsEnabled(kCancelButton)) {
    hints += ", " + consoleTexts_.Text("buttons.cancel",
                                       {ButtonLabel(texts_.count(kCancelButton) ? texts_.at(kCancelButton) : "")});
  }
  return hints;
}

// The letters are fixed and do not follow the translated labels. For a disabled button the result
// is 0, and the caller answers as it does to any other wrong input.
unsigned ConsoleLanguageLocationView::ButtonOfLetter(const std::string& answer) const {
  if ((answer == "b" || answer == "B") && IsEnabled(kBackButton)) return kBackButton;
  if ((answer == "c" || answer == "C") && IsEnabled(kCancelButton)) return kCancelButton;
  return 0;
}

bool ConsoleLanguageLocationView::AskForEntry(int label, int control) {
  // The reference stays valid through the whole dialogue, since inserting into a std::map does not
  // move its elements.
  List& list = lists_[control];
  const int count = static_cast<int>(list.entries.size());
  const std::size_t width = TerminalWidth(out_);
  // A screenful at a time when the list is longer than the terminal: room
  // is left for the label, the question and the line typed.
  const std::vector<std::string> lines = ListLines(control);
  const std::size_t rows = TerminalRows(out_);
  // On 24 rows a list of 30 lines is shown 20 at a time, while one of 20 lines fits whole. A
  // terminal of 8 rows or fewer gets the list in one piece, as so little would be left for a page.
  const std::size_t page = rows > 8 && lines.size() + 4 > rows ? rows - 4 : lines.size();
  std::size_t first = 0;
  bool drawn = false;
  for (;;) {
    // The lines are printed once per screenful; after a wrong answer only the question is
    // repeated.
    if (!drawn) {
      std::fprintf(out_, "  %s\n", texts_[label].c_str());
      for (std::size_t i = first; i < std::min(lines.size(), first + page); ++i) std::fprintf(out_, "%s\n", lines[i].c_str());
      drawn = true;
    }
    const bool more = first + page < lines.size();
    const std::string current = list.selected >= 0 ? list.entries[static_cast<std::size_t>(list.selected)] : "";
    std::string question = texts_[label] + " [";
    // The range covers the whole list, so an entry on a later screenful can be chosen by its
    // number before it is shown.
    if (count > 0) question += "1-" + std::to_string(count) + ", ";
    if (more) {
      question += consoleTexts_.Text("lists.more");
    } else if (list.selected >= 0) {
      question += consoleTexts_.Text("lists.keep", {current.empty() ? consoleTexts_.Text("lists.empty") : current});
    } else {
      question += consoleTexts_.Text("lists.keep-setting");
    }
    question += ButtonHints() + "] ";
    Write(ConsolePrompt(question, width));
    std::fflush(out_);
    std::string answer;
    if (!ReadConsoleLine(in_, answer)) {
      std::fputs("\n", out_);
      Post(kCancelButton);  // the end of the input: Escape
      return false;
    }
    answer = Trimmed(answer);
    // This test must come before the next one: while lines remain, Enter turns the page, and only
    // on the last screenful does it keep the setting.
    if (answer.empty() && more) {
      first += page;
      drawn = false;
      continue;
    }
    // The selection is left alone, so it may still be -1 when the question is answered this way.
    if (answer.empty()) return true;
    if (const unsigned button = ButtonOfLetter(answer); button != 0) {
      Post(button);
      return false;
    }
    if (const int number = EntryNumber(answer, count); number != 0) {
      // The list shows numbers from 1 and stores indices from 0, so the answer "3" selects index
      // 2.
      list.selected = number - 1;
      std::fprintf(out_, "    %s\n", list.entries[static_cast<std::size_t>(list.selected)].c_str());
      return true;
    }
    std::fprintf(out_, "%s\n",
                 IndentedConsoleText("  " + consoleTexts_.Text("lists.not-a-number", {std::to_string(count)}), width).c_str());
  }
}

// Repeats its question until Enter, a valid letter or the end of the input settles it, and posts
// one command before returning.
void ConsoleLanguageLocationView::AskForButton() {
  for (;;) {
    Write(ConsolePrompt("[" + consoleTexts_.Text("buttons.enter", {ButtonLabel(texts_[kNextButton])}) + ButtonHints() + "] ",
                        TerminalWidth(out_)));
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
    // A letter whose button is disabled gives 0 here and falls through to the reminder below.
    if (const unsigned button = ButtonOfLetter(answer); button != 0) {
      Post(button);
      return;
    }
    std::fprintf(out_, "%s\n", IndentedConsoleText("  " + consoleTexts_.Text("buttons.press-enter"), TerminalWidth(out_)).c_str());
  }
}

}  // namespace platform
