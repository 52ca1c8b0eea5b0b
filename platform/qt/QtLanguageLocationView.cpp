/*
 * Fills the drop-down lists of the language window in sorted order and handles their selection by
 * position. AddDropDownEntry returns the place where an entry landed, but a later entry that sorts
 * before it moves it down, so a stored index holds only until the next insertion. A control id
 * without a list changes nothing and gives -1, 0 or an empty string. The first BringToForeground
 * on a window that is not hidden also starts a delayed check of whether the desktop activated it,
 * reported through the note callback.
 */
#include "platform/qt/QtLanguageLocationView.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/qt/DialogTemplates.h"
#include "platform/qt/LanguageLocationWindow.h"
#include "platform/qt/TemplateWidgets.h"

namespace platform {
namespace {

// How long a window manager may take to activate the window.
constexpr int kActivationGraceMs = 500;

}  // namespace

QtLanguageLocationView::QtLanguageLocationView(WindowId window, MessageLoop& loop,
                                               std::function<void(const std::string&)> note, LocaleAwareLess order)
    : TemplateDialogView(window, loop),
      note_(std::move(note)),
      order_(std::move(order)),
      window_(std::make_unique<LanguageLocationWindow>(Sink())) {
  SetWindow(*window_);
}

QtLanguageLocationView::~QtLanguageLocationView() = default;

void QtLanguageLocationView::Show() { ShowAtTemplateSize(*window_, language_template::kDialog); }

void QtLanguageLocationView::BringToForeground() {
  // A hidden window stays hidden and does not use up the one activation check.
  if (window_->isHidden()) return;
  if (window_->isMinimized()) window_->showNormal();
  TemplateDialogView::BringToForeground();
  if (!activationChecked_) {
    activationChecked_ = true;
    // The window is the timer's context object, so a check still pending when the view destroys
    // its window is dropped and never runs on a dead view.
    QTimer::singleShot(kActivationGraceMs, window_.get(), [this] { CheckActivation(); });
  }
}

void QtLanguageLocationView::CheckActivation() {
  // Another window of the program (a message box over the dialog) may hold
  // the focus rightly; only a window manager that gave it to nobody of ours
  // refused.
  if (window_->isActiveWindow() || window_->isHidden() || QApplication::activeWindow() != nullptr) return;
  if (note_) {
    note_("Downloader - BringToForeground - the window manager did not activate the window [" +
          window_->windowTitle().toStdString() + "]; it stays where it is.");
  }
}

int QtLanguageLocationView::AddDropDownEntry(int control, const std::string& text) {
  QComboBox* list = window_->List(control);
  if (list == nullptr || list->count() == INT_MAX) return -1;
  // After the entries that sort before it or with it, as a sorted list adds.
  int index = 0;
  while (index < list->count() && order_.Compare(list->itemText(index).toStdString(), text) <= 0) ++index;
  // With "Dansk" and "Norsk" in the list, "English" typically stops at "Norsk" and goes in at 1,
  // moving "Norsk" to 2. The scan is linear and relies on the entries before it having been added
  // in the same order.
  list->insertItem(index, QString::fromStdString(text));
  return index;
}

int QtLanguageLocationView::DropDownEntryCount(int control) const {
  const QComboBox* list = window_->List(control);
  return list != nullptr ? list->count() : 0;
}

std::string QtLanguageLocationView::DropDownEntryText(int control, int index) const {
  const QComboBox* list = window_->List(control);
  if (list == nullptr || index < 0 || index >= list->count()) return {};
  return list->itemText(index).toStdString();
}

void QtLanguageLocationView::SelectDropDownEntry(int control, int index) {
  QComboBox* list = window_->List(control);
  if (list == nullptr) return;
  // An index out of range clears the selection, and SelectedDropDownEntry then returns -1.
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int QtLanguageLocationView::SelectedDropDownEntry(int control) const {
  const QComboBox* list = window_->List(control);
  return list != nullptr ? list->currentIndex() : -1;
}

void QtLanguageLocationView::SetBackgroundColour(uint32_t rgb) {
  QPalette palette = window_->palette();
  // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 gives 255, 128, 0.
  const QColor colour(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                      static_cast<int>(rgb & 0xFF));
  palette.setColor(QPalette::Window, colour);
  // Base is the background role of text entry and list widgets; with Window alone they would keep
  // their former colour.
  palette.setColor(QPalette::Base, colour);
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
}

// repaint() paints before it returns, whereas update() would wait for the next turn of the event
// loop.
void QtLanguageLocationView::Redraw() { window_->repaint(); }

void QtLanguageLocationView::Hide() { window_->hide(); }

}  // namespace platform
