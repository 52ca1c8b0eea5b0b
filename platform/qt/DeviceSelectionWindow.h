#pragma once
// The window of the printer selection dialog (template 235): the banner
// across the top, the prompt, the list of printers in report form (columns
// with headings, whole rows selected, grid lines), and Cancel and OK at the
// bottom right. Every control carries its template id as its object name
// ("1", "2", "1019", "1022", "1024"). The window decides nothing: OK (or
// Enter), Cancel (or Escape, or the close box) and F1 go to the action sink.
#include "platform/qt/TemplateDialog.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace platform {

class DeviceSelectionWindow : public TemplateDialog {
 public:
  explicit DeviceSelectionWindow(ActionSink sink);

  QTableWidget* DeviceList() const { return list_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }

 private:
  void BuildLayout();
  QPushButton* MakeButton(int id);

  QTableWidget* list_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace platform
