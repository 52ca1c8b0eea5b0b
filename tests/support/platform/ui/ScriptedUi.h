#pragma once
// The user interface for tests: records every box and every dialog's state,
// and answers boxes with OK. A test drives a dialog by posting messages to
// the loop (a click is Command 1 for the dialog's window) and chooses rows of
// a list or entries of a drop-down list by setting its selection in the
// dialog's state.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/ui/Ui.h"

namespace platform {

// What a dialog window shows, as the logic set it.
struct ScriptedDialogState {
  int dialogTemplate = 0;
  WindowId window = 0;
  std::string title;
  std::map<int, std::string> texts;
  std::map<int, bool> bold;
  std::map<int, bool> visible;
  std::map<int, bool> enabled;
  int focus = 0;
  uint32_t progressLow = 0, progressHigh = 0, progressPosition = 0;
  std::vector<std::pair<unsigned, std::string>> menuItems;
  bool shown = false;
  bool closed = false;
  bool minimized = false;
  int foregroundRequests = 0;
  int aboutBoxes = 0;
  // Drop-down lists: entries in the order the list shows them (sorted by
  // text), the selected index (-1: none).
  std::map<int, std::vector<std::string>> dropDowns;
  std::map<int, int> selectedEntry;
  // Texts a list refuses to add, with the negative result it reports.
  std::set<std::string> refusedEntries;
  int refusedResult = -2;
  uint32_t background = 0;
  int redraws = 0;
  bool hidden = false;
  // Runs when the logic hides the window (a test looks at the world then).
  std::function<void()> whenHidden;

  struct ListColumn {
    std::string heading;
    int width = 0;
  };
  struct List {
    std::vector<ListColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> selected;  // set by the test, as the user's choice
    bool fullRowSelect = false;
    bool gridLines = false;
  };
  std::map<int, List> lists;
  bool waitCursor = false;
  int waitCursorShown = 0;   // times it was turned on
  bool waitCursorAtBox = false;  // on while the last box was shown

  bool IsVisible(int control) const { return !visible.count(control) || visible.at(control); }
  bool IsEnabled(int control) const { return !enabled.count(control) || enabled.at(control); }
  std::vector<std::string> Entries(int control) const {
    const auto list = dropDowns.find(control);
    return list == dropDowns.end() ? std::vector<std::string>() : list->second;
  }
  // The text of the selected entry; empty when none.
  std::string SelectedText(int control) const {
    const auto list = dropDowns.find(control);
    const auto selected = selectedEntry.find(control);
    if (list == dropDowns.end() || selected == selectedEntry.end() || selected->second < 0 ||
        selected->second >= static_cast<int>(list->second.size())) {
      return {};
    }
    return list->second[static_cast<std::size_t>(selected->second)];
  }
};

class ScriptedDialogView : public DialogView {
 public:
  explicit ScriptedDialogView(std::shared_ptr<ScriptedDialogState> state) : state_(std::move(state)) {}
  void SetTitle(const std::string& title) override { state_->title = title; }
  void SetControlText(int control, const std::string& text) override { state_->texts[control] = text; }
  void SetControlBold(int control, bool bold) override { state_->bold[control] = bold; }
  void ShowControl(int control, bool visible) override { state_->visible[control] = visible; }
  void EnableControl(int control, bool enabled) override { state_->enabled[control] = enabled; }
  void SetFocus(int control) override { state_->focus = control; }
  void SetProgressRange(int, uint32_t low, uint32_t high) override {
    state_->progressLow = low;
    state_->progressHigh = high;
  }
  void SetProgressPosition(int, uint32_t position) override { state_->progressPosition = position; }
  void AddMenuItem(unsigned command, const std::string& text) override { state_->menuItems.emplace_back(command, text); }
  void Show() override { state_->shown = true; }
  bool IsMinimized() const override { return state_->minimized; }
  void BringToForeground() override { ++state_->foregroundRequests; }
  void ShowAboutBox() override { ++state_->aboutBoxes; }
  void Close() override { state_->closed = true; }
  void InsertListColumn(int control, int column, const std::string& heading, int width) override {
    auto& columns = state_->lists[control].columns;
    columns.insert(columns.begin() + std::min<std::size_t>(column, columns.size()), {heading, width});
  }
  void InsertListRow(int control, int row, const std::vector<std::string>& texts) override {
    auto& rows = state_->lists[control].rows;
    rows.insert(rows.begin() + std::min<std::size_t>(row, rows.size()), texts);
  }
  void SetListStyle(int control, bool fullRowSelect, bool gridLines) override {
    state_->lists[control].fullRowSelect = fullRowSelect;
    state_->lists[control].gridLines = gridLines;
  }
  std::vector<int> SelectedListRows(int control) const override {
    const auto it = state_->lists.find(control);
    return it == state_->lists.end() ? std::vector<int>() : it->second.selected;
  }
  std::string ListCellText(int control, int row, int column) const override {
    const auto it = state_->lists.find(control);
    if (it == state_->lists.end() || row < 0 || static_cast<std::size_t>(row) >= it->second.rows.size()) return {};
    const auto& texts = it->second.rows[row];
    return column >= 0 && static_cast<std::size_t>(column) < texts.size() ? texts[column] : std::string();
  }
  void SetWaitCursor(bool busy) override {
    if (busy && !state_->waitCursor) ++state_->waitCursorShown;
    state_->waitCursor = busy;
  }

  int AddDropDownEntry(int control, const std::string& text) override {
    if (state_->refusedEntries.count(text)) return state_->refusedResult;
    std::vector<std::string>& entries = state_->dropDowns[control];
    const auto at = std::upper_bound(entries.begin(), entries.end(), text);
    const int index = static_cast<int>(at - entries.begin());
    entries.insert(at, text);
    // The selection stays on its entry.
    auto selected = state_->selectedEntry.find(control);
    if (selected != state_->selectedEntry.end() && selected->second >= index) ++selected->second;
    return index;
  }
  int DropDownEntryCount(int control) const override {
    const auto list = state_->dropDowns.find(control);
    return list == state_->dropDowns.end() ? 0 : static_cast<int>(list->second.size());
  }
  std::string DropDownEntryText(int control, int index) const override {
    const auto list = state_->dropDowns.find(control);
    if (list == state_->dropDowns.end() || index < 0 || index >= static_cast<int>(list->second.size())) return {};
    return list->second[static_cast<std::size_t>(index)];
  }
  void SelectDropDownEntry(int control, int index) override {
    state_->selectedEntry[control] = index >= 0 && index < DropDownEntryCount(control) ? index : -1;
  }
  int SelectedDropDownEntry(int control) const override {
    const auto selected = state_->selectedEntry.find(control);
    return selected == state_->selectedEntry.end() ? -1 : selected->second;
  }
  void SetBackgroundColour(uint32_t rgb) override { state_->background = rgb; }
  void Redraw() override { ++state_->redraws; }
  void Hide() override {
    state_->hidden = true;
    if (state_->whenHidden) state_->whenHidden();
  }

 private:
  std::shared_ptr<ScriptedDialogState> state_;
};

class ScriptedUi : public Ui {
 public:
  // Texts the drop-down lists of every new dialog refuse to add.
  std::set<std::string> refusedEntries;
  std::vector<MessageBoxRequest> boxes;
  std::vector<std::shared_ptr<ScriptedDialogState>> dialogs;
  // The titles looked for by BringWindowToForeground, and whether a window
  // of another instance answers.
  std::vector<std::string> windowSearches;
  bool otherInstanceWindow = false;
  ResourceLayout layout;  // as the program last set it

  void SetResourceLayout(const ResourceLayout& resourceLayout) override { layout = resourceLayout; }

  int ShowMessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    for (const auto& dialog : dialogs) {
      if (!dialog->closed) dialog->waitCursorAtBox = dialog->waitCursor;
    }
    return kIdOk;
  }

  std::unique_ptr<DialogView> CreateDialog(int dialogTemplate, WindowId window, MessageLoop&) override {
    auto state = std::make_shared<ScriptedDialogState>();
    state->dialogTemplate = dialogTemplate;
    state->window = window;
    state->refusedEntries = refusedEntries;
    dialogs.push_back(state);
    return std::make_unique<ScriptedDialogView>(state);
  }

  bool BringWindowToForeground(const std::string& title) override {
    windowSearches.push_back(title);
    return otherInstanceWindow;
  }
};

}  // namespace platform
