/*
 * Turns the user's attempts to leave a dialog into messages and keeps the window open until the
 * program closes it. Escape and the close box both send Command with kIdCancel, and CloseByProgram
 * then hides the window without a further message. Controls are looked up by template id in a map
 * of plain pointers.
 */
#include "platform/qt/TemplateDialog.h"

#include <QCloseEvent>
#include <QLabel>

#include "platform/qt/DialogUnits.h"

#include "platform/qt/TemplateWidgets.h"
#include "platform/ui/Ui.h"
#include "resources/qt/ApplicationIcon.h"

namespace platform {

TemplateDialog::TemplateDialog(ActionSink sink, const QString& name) : sink_(std::move(sink)) {
  setObjectName(name);
  setWindowIcon(resources::ApplicationIcon());
  PaintWhite(*this);
  OnHelpKey(*this, [this] { sink_(MessageType::Help, 0); });
}

void TemplateDialog::AddControl(int id, QWidget* control) {
  control->setObjectName(QString::number(id));
  // A second control with the same id replaces the first in the lookup.
  controls_[id] = control;
}

void TemplateDialog::AddEmptyStatic(const TemplateControl& control) {
  auto* empty = new QLabel(this);
  AddControl(control.id, empty);
  const DialogUnits units(font());
  empty->setGeometry(units.Rect(control.rect.x, control.rect.y, control.rect.width, control.rect.height));
  empty->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* TemplateDialog::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void TemplateDialog::CloseByProgram() {
  closedByProgram_ = true;
  hide();
}

// QDialog::reject is not called, as it would hide the dialog before the logic has decided.
void TemplateDialog::reject() { sink_(MessageType::Command, kIdCancel); }

void TemplateDialog::closeEvent(QCloseEvent* event) {
  // The flag is not reset, so later close events are accepted silently as well.
  if (closedByProgram_) {
    event->accept();
    return;
  }
  event->ignore();
  sink_(MessageType::Command, kIdCancel);
}

}  // namespace platform
