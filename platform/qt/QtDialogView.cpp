/*
 * Applies the logic's calls to the firmware progress window: bold text, the progress bar, menu
 * entries and the About box. SetProgressRange chooses a divisor that brings unsigned 32-bit values
 * into the bar's int, and SetProgressPosition divides by the same one. The range therefore has to
 * be set before the positions measured against it.
 */
#include "platform/qt/QtDialogView.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <climits>

#include "platform/qt/AboutBox.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/FirmwareProgressWindow.h"
#include "platform/qt/ModalOnLoop.h"
#include "platform/qt/TemplateWidgets.h"

namespace platform {

QtDialogView::QtDialogView(WindowId window, MessageLoop& loop)
    : TemplateDialogView(window, loop), window_(std::make_unique<FirmwareProgressWindow>(Sink())) {
  SetWindow(*window_);
}

QtDialogView::~QtDialogView() = default;

void QtDialogView::SetControlBold(int control, bool bold) {
  if (QWidget* widget = window_->Control(control)) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
  }
}

void QtDialogView::SetProgressRange(int control, uint32_t low, uint32_t high) {
  if (control != progress_template::kProgressBar) return;
  // A high of 4294967295 gives 2 + 1 = 3, so the bar ends at 1431655765; up to INT_MAX the divisor
  // stays 1.
  barScale_ = high > static_cast<uint32_t>(INT_MAX) ? high / static_cast<uint32_t>(INT_MAX) + 1 : 1;
  window_->ProgressBar()->setRange(BarValue(low), BarValue(std::max(low, high)));
}

void QtDialogView::SetProgressPosition(int control, uint32_t position) {
  if (control != progress_template::kProgressBar) return;
  QProgressBar* bar = window_->ProgressBar();
  // QProgressBar ignores a value outside its range, so without the clamp a position past the end
  // would leave the bar where it was instead of full.
  bar->setValue(std::clamp(BarValue(position), bar->minimum(), bar->maximum()));
}

void QtDialogView::AddMenuItem(unsigned command, const std::string& text) {
  window_->AddMenuItem(command, QString::fromStdString(text));
}

void QtDialogView::Show() { ShowAtTemplateSize(*window_, progress_template::kDialog); }

void QtDialogView::ShowAboutBox() {
  const std::unique_ptr<QDialog> box = MakeAboutBox(window_.get());
  RunModalOnLoop(*box, Loop());
}

}  // namespace platform
