/*
 * Lays out the printer selection dialog and turns its button clicks into messages. The constructor
 * runs BuildLayout once, which measures the font, makes the controls, registers them with
 * AddControl under their template ids and stacks them from top to bottom. Margins and gaps are
 * differences between template rectangles. The prompt, the list and the button captions stay empty
 * here.
 */
#include "platform/qt/DeviceSelectionWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/BannerView.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/TemplateWidgets.h"

namespace platform {
namespace {

using namespace selection_template;

}  // namespace

DeviceSelectionWindow::DeviceSelectionWindow(ActionSink sink)
    : TemplateDialog(std::move(sink), QStringLiteral("deviceSelectionDialog")) {
  BuildLayout();
}

// The id is captured by value because a click comes after this call has returned: OK sends Command
// with 1, Cancel with 2. The caller still has to place the button in a layout.
QPushButton* DeviceSelectionWindow::MakeButton(int id) {
  auto* button = new QPushButton(this);
  AddControl(id, button);
  connect(button, &QPushButton::clicked, this, [this, id] { Act(MessageType::Command, static_cast<unsigned>(id)); });
  return button;
}

void DeviceSelectionWindow::BuildLayout() {
  const DialogUnits units(font());
  const TemplateRect& prompt = kPromptTextControl.rect;
  const TemplateRect& list = kDeviceListControl.rect;
  const TemplateRect& cancel = kCancelButtonControl.rect;
  const TemplateRect& ok = kOkButtonControl.rect;

  // Top to bottom: the banner, the prompt, the list, the buttons, with the
  // template's margins and gaps.
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(0);
  outer->setContentsMargins(
      LeadingMargins(*this, 0, units.Height(kBanner.y), 0, units.Height(kDialog.height - ok.y - ok.height)));

  auto* banner = new BannerView(this);
  outer->addWidget(banner);

  AddEmptyStatic(kBannerSideControl);

  // The picture's height is in pixels and does not follow the font, so it can use up the
  // template's room. With a base height of 8 and a picture 60 pixels high, 62 - 4 - 60 gives -2,
  // and the floor of 4 units keeps a gap of 4 pixels.
  outer->addSpacing(std::max(units.Height(prompt.y) - units.Height(kBanner.y) - banner->sizeHint().height(),
                             units.Height(4)));

  auto* text = new QLabel(this);
  AddControl(kPromptText, text);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  text->setMinimumSize(units.Size(prompt.width, prompt.height));
  text->setContentsMargins(
      LeadingMargins(*this, units.Width(prompt.x), 0, units.Width(kDialog.width - prompt.x - prompt.width), 0));
  outer->addWidget(text);
  outer->addSpacing(units.Height(list.y - prompt.y - prompt.height));

  list_ = new QTableWidget(this);
  AddControl(kDeviceList, list_);
  list_->setMinimumSize(units.Size(list.width, list.height));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setWordWrap(false);
  // Tab leaves the list for the buttons; the arrow keys move the selection.
  list_->setTabKeyNavigation(false);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list_->horizontalHeader()->setStretchLastSection(false);
  list_->horizontalHeader()->setHighlightSections(false);
  auto* listRow = new QHBoxLayout;
  listRow->setContentsMargins(
      LeadingMargins(*this, units.Width(list.x), 0, units.Width(kDialog.width - list.x - list.width), 0));
  listRow->addWidget(list_);
  // The stretch factor gives the list the extra height when the window grows.
  outer->addLayout(listRow, 1);
  outer->addSpacing(units.Height(cancel.y - list.y - list.height));

  // Making Cancel first puts it before OK in Qt's default tab order, as in the row.
  cancelButton_ = MakeButton(kCancelButton);
  cancelButton_->setMinimumSize(units.Size(cancel.width, cancel.height));
  okButton_ = MakeButton(kOkButton);
  okButton_->setMinimumSize(units.Size(ok.width, ok.height));
  okButton_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(LeadingMargins(*this, 0, 0, units.Width(kDialog.width - ok.x - ok.width), 0));
  buttons->setSpacing(units.Width(ok.x - cancel.x - cancel.width));
  // The stretch takes the spare width, so both buttons stay at the trailing edge, 313 - 250 - 50 =
  // 13 units apart.
  buttons->addStretch(1);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(okButton_);
  outer->addLayout(buttons);
}

}  // namespace platform
