#pragma once
// A drop-down list of a dialog window, addressed by its control id. The view
// keeps the entries sorted by their display text in the user's order, so an
// entry's index can change when another is added.
#include <string>

#include "platform/text/CaseFolding.h"
#include "platform/ui/DialogView.h"

namespace platform {

class DropDownList {
 public:
  explicit DropDownList(int control) : control_(control) {}

  void Attach(DialogView* view) { view_ = view; }
  int Control() const { return control_; }

  void ShowWindow(bool visible) { view_->ShowControl(control_, visible); }
  // The index of the new entry, or a negative value when it was not added.
  int AddString(const std::string& text) { return view_->AddDropDownEntry(control_, text); }
  int GetCount() const { return view_->DropDownEntryCount(control_); }
  std::string GetLBText(int index) const { return view_->DropDownEntryText(control_, index); }
  // -1 when no entry is selected.
  int GetCurSel() const { return view_->SelectedDropDownEntry(control_); }
  void SetCurSel(int index) { view_->SelectDropDownEntry(control_, index); }
  // Selects the first entry, in list order, that begins with the prefix,
  // ignoring case; returns its index, or -1 (and selects nothing) when none
  // does.
  int SelectString(const std::string& prefix) {
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
      if (StartsWithIgnoringCase(GetLBText(index), prefix)) {
        SetCurSel(index);
        return index;
      }
    }
    SetCurSel(-1);
    return -1;
  }

 private:
  int control_;
  DialogView* view_ = nullptr;
};

}  // namespace platform
