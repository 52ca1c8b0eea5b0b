#pragma once
// The window of a dialog template: the program's icon, a white background,
// and the controls under their template ids as object names ("1", "1022"
// ...). The window decides nothing: what the user does (a button, Escape or
// the close box, F1) goes to the action sink as a message for the dialog's
// logic, which answers through its view.
#include <QDialog>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/loop/MessageLoop.h"
#include "platform/qt/DialogTemplates.h"

namespace platform {

class TemplateDialog : public QDialog {
 public:
  using ActionSink = std::function<void(MessageType type, unsigned id)>;

  // The control with the template id, or null.
  QWidget* Control(int id) const;
  // Hides the window at the program's request; the logic is not told.
  void CloseByProgram();

 protected:
  TemplateDialog(ActionSink sink, const QString& name);

  // Gives the control its id as object name and keeps it under the id.
  void AddControl(int id, QWidget* control);
  void Act(MessageType type, unsigned id) { sink_(type, id); }
  // An empty static control at its template place, kept for its id; it
  // lies over the banner and lets the mouse through.
  void AddEmptyStatic(const TemplateControl& control);

  // Escape and the close box: Command 2; the logic decides how the dialog
  // ends.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceEmptyStatics();

  ActionSink sink_;
  std::map<int, QWidget*> controls_;
  bool closedByProgram_ = false;
  std::vector<std::pair<QWidget*, TemplateRect>> emptyStatics_;
};

}  // namespace platform
