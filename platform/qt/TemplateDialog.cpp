/*
 * Builds the common frame of the dialog windows and turns what the user does in them into
 * messages. Derived windows register their controls under an id, and Control() finds them again in
 * the same map. Closing goes two ways: the user's attempts only send a Command to the sink, while
 * CloseByProgram() sets a flag that lets later close events through.
 */
#include "platform/qt/TemplateDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QResizeEvent>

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
  controls_[id] = control;
}

void TemplateDialog::AddEmptyStatic(const TemplateControl& control) {
  auto* empty = new QLabel(this);
  AddControl(control.id, empty);
  empty->setAttribute(Qt::WA_TransparentForMouseEvents);
  emptyStatics_.emplace_back(empty, control.rect);
  PlaceEmptyStatics();
}

void TemplateDialog::PlaceEmptyStatics() {
  // At the template's place from the leading edge: from the right one in a
  // window that reads from right to left.
  const DialogUnits units(font());
  for (const auto& [empty, rect] : emptyStatics_) {
    QRect place = units.Rect(rect.x, rect.y, rect.width, rect.height);
    // Mirrors the place within the current width: in a window 400 wide, a control at left 10 and
    // 100 wide moves to left 290, again 10 from its edge.
    if (layoutDirection() == Qt::RightToLeft) place.moveLeft(width() - place.left() - place.width());
    empty->setGeometry(place);
  }
}

void TemplateDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceEmptyStatics();
}

QWidget* TemplateDialog::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void TemplateDialog::CloseByProgram() {
  closedByProgram_ = true;
  hide();
}

void TemplateDialog::reject() { sink_(MessageType::Command, kIdCancel); }

void TemplateDialog::closeEvent(QCloseEvent* event) {
  if (closedByProgram_) {
    event->accept();
    return;
  }
  // Ignored, so that the window stays open until the logic answers.
  event->ignore();
  sink_(MessageType::Command, kIdCancel);
}

}  // namespace platform
