#include "platform/qt/LanguageLocationWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/qt/BannerView.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/TemplateWidgets.h"

namespace platform {
namespace {

using namespace language_template;

// The room the template leaves between two controls, never less than none.
int GapBelow(const TemplateRect& upper, const TemplateRect& lower) {
  // The second text ends at 90 + 24 = 114, one unit below the top of the language label at 113.
  // The difference of -1 becomes 0, as a layout cannot overlap its rows.
  return std::max(0, lower.y - upper.y - upper.height);
}

void KeepRoomWhenHidden(QWidget* widget) {
  // sizePolicy() returns a copy, so the changed policy has to be set again to take effect.
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
}

}  // namespace

LanguageLocationWindow::LanguageLocationWindow(ActionSink sink)
    : TemplateDialog(std::move(sink), QStringLiteral("languageLocationDialog")) {
  // A modal frame with a caption and the close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  BuildLayout();
}

// The cast gives null when the id belongs to another kind of control, such as a button, so callers
// must use the id of a list.
QComboBox* LanguageLocationWindow::List(int id) const { return qobject_cast<QComboBox*>(Control(id)); }

QPushButton* LanguageLocationWindow::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }

QPushButton* LanguageLocationWindow::MakeButton(int id) {
  auto* button = new QPushButton(this);
  AddControl(id, button);
  KeepRoomWhenHidden(button);
  // Enter and Space press the button with the focus; Enter goes to Next
  // only while the focus is on a list.
  connect(button, &QPushButton::clicked, this, [this, id] { Act(MessageType::Command, static_cast<unsigned>(id)); });
  return button;
}

QComboBox* LanguageLocationWindow::MakeList(int id) {
  auto* list = new QComboBox(this);
  AddControl(id, list);
  KeepRoomWhenHidden(list);
  list->setEditable(false);
  list->setInsertPolicy(QComboBox::NoInsert);
  // The wheel neither takes the focus nor changes the entry of a list
  // without it, as a drop-down list of the system does: scrolling over the
  // window must not choose the printer's language.
  list->setFocusPolicy(Qt::StrongFocus);
  list->installEventFilter(this);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return list;
}

bool LanguageLocationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* list = qobject_cast<QComboBox*>(watched);
    if (list != nullptr && !list->hasFocus()) {
      event->ignore();
      return true;
    }
  }
  return TemplateDialog::eventFilter(watched, event);
}

void LanguageLocationWindow::BuildLayout() {
  const DialogUnits units(font());
  const TemplateRect& first = kFirstTextControl.rect;
  const TemplateRect& second = kSecondTextControl.rect;
  const TemplateRect& languageLabel = kLanguageLabelControl.rect;
  const TemplateRect& countryLabel = kCountryLabelControl.rect;
  const TemplateRect& languageList = kLanguageListControl.rect;
  const TemplateRect& countryList = kCountryListControl.rect;
  const TemplateRect& cancel = kCancelButtonControl.rect;
  const TemplateRect& back = kBackButtonControl.rect;
  const TemplateRect& next = kNextButtonControl.rect;

  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(0);
  outer->setContentsMargins(
      LeadingMargins(*this, 0, units.Height(kBanner.y), 0, units.Height(kDialog.height - next.y - next.height)));

  // The banner from its left margin to the window's right edge, clipped
  // there as the template's wider bitmap is.
  auto* banner = new BannerView(this);
  auto* bannerRow = new QHBoxLayout;
  bannerRow->setContentsMargins(LeadingMargins(*this, units.Width(kBanner.x), 0, 0, 0));
  bannerRow->addWidget(banner);
  outer->addLayout(bannerRow);

  AddEmptyStatic(kBannerSideControl);

  outer->addSpacing(std::max(units.Height(first.y) - units.Height(kBanner.y) - banner->sizeHint().height(),
                             units.Height(4)));

  // The two read-only texts.
  for (const TemplateControl& control : {kFirstTextControl, kSecondTextControl}) {
    auto* text = new QLabel(this);
    AddControl(control.id, text);
    MakeReadOnlyText(*text);
    text->setMinimumSize(units.Size(control.rect.width, control.rect.height));
    text->setContentsMargins(LeadingMargins(*this, units.Width(control.rect.x), 0,
                                            units.Width(kDialog.width - control.rect.x - control.rect.width), 0));
    outer->addWidget(text);
    if (control.id == kFirstText) outer->addSpacing(units.Height(GapBelow(first, second)));
  }
  outer->addSpacing(units.Height(GapBelow(second, languageLabel)));

  // The labels over their lists, in two columns.
  auto* lists = new QGridLayout;
  lists->setContentsMargins(LeadingMargins(*this, units.Width(languageLabel.x), 0, 0, 0));
  lists->setHorizontalSpacing(units.Width(countryList.x - languageList.x - languageList.width));
  lists->setVerticalSpacing(units.Height(GapBelow(languageLabel, languageList)));
  lists->setColumnMinimumWidth(0, units.Width(languageList.width));
  lists->setColumnMinimumWidth(1, units.Width(countryList.width));
  lists->setColumnStretch(2, 1);
  int column = 0;
  for (const auto& [labelControl, labelRect, listControl, listRect] :
       {std::tuple{kLanguageLabel, languageLabel, kLanguageList, languageList},
        std::tuple{kCountryLabel, countryLabel, kCountryList, countryList}}) {
    auto* label = new QLabel(this);
    AddControl(labelControl, label);
    KeepRoomWhenHidden(label);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignBottom);
    label->setMinimumWidth(units.Width(labelRect.width));
    QComboBox* list = MakeList(listControl);
    list->setMinimumWidth(units.Width(listRect.width));
    label->setBuddy(list);
    lists->addWidget(label, 0, column);
    lists->addWidget(list, 1, column);
    ++column;
  }
  outer->addLayout(lists);
  outer->addStretch(1);
  outer->addSpacing(units.Height(4));

  // Cancel at the left; Back and Next at the right, Next the default.
  QPushButton* cancelButton = MakeButton(kCancelButton);
  QPushButton* backButton = MakeButton(kBackButton);
  QPushButton* nextButton = MakeButton(kNextButton);
  nextButton->setDefault(true);
  for (const auto& [button, rect] : {std::pair{cancelButton, cancel}, std::pair{backButton, back},
                                     std::pair{nextButton, next}}) {
    button->setMinimumSize(units.Size(rect.width, rect.height));
  }
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(
      LeadingMargins(*this, units.Width(cancel.x), 0, units.Width(kDialog.width - next.x - next.width), 0));
  buttons->setSpacing(0);
  buttons->addWidget(cancelButton);
  buttons->addStretch(1);
  buttons->addWidget(backButton);
  buttons->addSpacing(units.Width(next.x - back.x - back.width));
  buttons->addWidget(nextButton);
  outer->addLayout(buttons);

  // The template's tab order: the lists, then the buttons.
  setTabOrder(List(kLanguageList), List(kCountryList));
  setTabOrder(List(kCountryList), cancelButton);
  setTabOrder(cancelButton, nextButton);
  setTabOrder(nextButton, backButton);
}

}  // namespace platform
