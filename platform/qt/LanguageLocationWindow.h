#pragma once
// The window of the language and location dialog (template 130): the banner
// across the top, two read-only texts under it, the labelled drop-down lists
// of languages and locations, and Cancel at the left, Back and Next at the
// right of the bottom row. Every control carries its template id as its
// object name ("1", "2", "1006", "1010", "1011", "1016", "1017", "1019",
// "1021", "1025"). Hidden controls keep their room, so nothing moves when a
// page shows them. The window decides nothing: the buttons (Enter presses
// Next), Escape, the close box and F1 go to the action sink.
#include "platform/qt/TemplateDialog.h"

class QComboBox;
class QPushButton;

namespace platform {

class LanguageLocationWindow : public TemplateDialog {
 public:
  explicit LanguageLocationWindow(ActionSink sink);

  // The drop-down list of a control id (1010, 1011), or null.
  QComboBox* List(int id) const;
  QPushButton* Button(int id) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  QPushButton* MakeButton(int id);
  QComboBox* MakeList(int id);
};

}  // namespace platform
