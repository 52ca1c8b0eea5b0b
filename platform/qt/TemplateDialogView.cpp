/*
 * Links a dialog's logic and its window in both directions. The logic's calls reach widgets by
 * template id, and the user's actions return as messages posted to the loop under the dialog's
 * window id. A derived view first builds its window with Sink() and then hands it to SetWindow,
 * before the calls that go through dialog_.
 */
#include "platform/qt/TemplateDialogView.h"

#include "platform/qt/TemplateWidgets.h"

namespace platform {

TemplateDialogView::TemplateDialogView(WindowId window, MessageLoop& loop) : windowId_(window), loop_(loop) {}

TemplateDialog::ActionSink TemplateDialogView::Sink() {
  // The sink holds this view, so it must not be called once the view is gone.
  return [this](MessageType type, unsigned id) { loop_.PostMessage(Message{type, windowId_, id, false}); };
}

void TemplateDialogView::SetTitle(const std::string& title) {
  dialog_->setWindowTitle(QString::fromStdString(title));
}

void TemplateDialogView::SetControlText(int control, const std::string& text) {
  SetWidgetText(dialog_->Control(control), text);
}

void TemplateDialogView::ShowControl(int control, bool visible) {
  // An id without a widget is skipped, here and when enabling or focusing.
  if (QWidget* widget = dialog_->Control(control)) widget->setVisible(visible);
}

void TemplateDialogView::EnableControl(int control, bool enabled) {
  if (QWidget* widget = dialog_->Control(control)) widget->setEnabled(enabled);
}

void TemplateDialogView::SetFocus(int control) {
  if (QWidget* widget = dialog_->Control(control)) widget->setFocus(Qt::OtherFocusReason);
}

bool TemplateDialogView::IsMinimized() const { return dialog_->isMinimized(); }

void TemplateDialogView::BringToForeground() {
  dialog_->raise();
  dialog_->activateWindow();
}

void TemplateDialogView::Close() { dialog_->CloseByProgram(); }

}  // namespace platform
