#include "platform/qt/FirmwareProgressWindow.h"

#include <QGridLayout>
#include <QShowEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/qt/BannerView.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/TemplateWidgets.h"
#include "platform/qt/WindowFunctions.h"

namespace platform {
namespace {

using namespace progress_template;

// The room the template leaves between two controls, never less than none.
int GapAbove(const TemplateRect& lower, const TemplateRect& upper) {
  return std::max(0, lower.y - upper.y - upper.height);
}

}  // namespace

FirmwareProgressWindow::FirmwareProgressWindow(ActionSink sink)
    : TemplateDialog(std::move(sink), QStringLiteral("firmwareProgressDialog")) {
  // A title bar without a close box or window menu: only Escape ends the
  // dialog before the printer is done (closeEvent still answers a window
  // manager that closes it anyway).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  BuildLayout();

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!windowMenu_->isEmpty()) windowMenu_->popup(mapToGlobal(at));
  });
}

QLabel* FirmwareProgressWindow::MakeText(int id) {
  auto* text = new QLabel(this);
  AddControl(id, text);
  MakeReadOnlyText(*text);
  text->setAutoFillBackground(true);
  return text;
}

void FirmwareProgressWindow::BuildLayout() {
  const DialogUnits units(font());
  const TemplateRect& button = kCloseButtonControl.rect;
  const TemplateRect& bar = kProgressBarControl.rect;
  const TemplateRect& banner = kBannerControl.rect;
  const TemplateRect& firstText = kTexts.front().rect;
  const TemplateRect& lastText = kTexts.back().rect;

  // The banner across the top, with the template's margin on both sides;
  // under it, one column of texts and the bar; the buttons at the bottom.
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(0);
  outer->setContentsMargins(
      LeadingMargins(*this, 0, units.Height(banner.y), 0, units.Height(kDialog.height - button.y - button.height)));

  auto* bannerView = new BannerView(this);
  AddControl(kBanner, bannerView);
  auto* bannerRow = new QHBoxLayout;
  bannerRow->setContentsMargins(LeadingMargins(*this, units.Width(banner.x), 0, units.Width(banner.x), 0));
  bannerRow->addWidget(bannerView);
  outer->addLayout(bannerRow);

  AddEmptyStatic(kBannerSideControl);

  const int bannerBottom = units.Height(banner.y) + bannerView->height();
  outer->addSpacing(std::max(units.Height(firstText.y) - bannerBottom, units.Height(8)));

  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->setContentsMargins(LeadingMargins(*this, units.Width(firstText.x), 0,
                                            units.Width(kDialog.width - firstText.x - firstText.width), 0));
  const TemplateRect* above = nullptr;
  for (const TemplateControl& control : kTexts) {
    if (above != nullptr) column->addSpacing(units.Height(GapAbove(control.rect, *above)));
    QLabel* text = MakeText(control.id);
    text->setMinimumSize(units.Size(control.rect.width, control.rect.height));
    column->addWidget(text);
    above = &control.rect;
  }
  // The closing text keeps its room while hidden, so nothing moves when it
  // appears.
  QSizePolicy closingPolicy = Control(kTexts.back().id)->sizePolicy();
  closingPolicy.setRetainSizeWhenHidden(true);
  Control(kTexts.back().id)->setSizePolicy(closingPolicy);

  column->addSpacing(units.Height(GapAbove(bar, lastText)));
  column->addStretch(1);
  bar_ = new QProgressBar(this);
  AddControl(kProgressBar, bar_);
  bar_->setTextVisible(false);
  bar_->setMinimumSize(units.Size(bar.width, bar.height));
  column->addWidget(bar_);
  column->addSpacing(units.Height(GapAbove(button, bar)));

  // The Close button in the middle; the window menu's button at the left.
  closeButton_ = new QPushButton(this);
  AddControl(kCloseButton, closeButton_);
  closeButton_->setDefault(true);
  closeButton_->setEnabled(false);
  closeButton_->setMinimumSize(units.Size(button.width, button.height));
  connect(closeButton_, &QPushButton::clicked, this, [this] { Act(MessageType::Command, kCloseButton); });

  windowMenu_ = new QMenu(this);
  windowMenu_->setObjectName(QStringLiteral("windowMenu"));
  menuButton_ = new QToolButton(this);
  menuButton_->setObjectName(QStringLiteral("windowMenuButton"));
  menuButton_->setIcon(windowIcon());
  menuButton_->setAutoRaise(true);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setMenu(windowMenu_);
  menuButton_->setToolTip(QStringLiteral("Window menu"));
  menuButton_->setFocusPolicy(Qt::NoFocus);
  QSizePolicy menuPolicy = menuButton_->sizePolicy();
  menuPolicy.setRetainSizeWhenHidden(true);
  menuButton_->setSizePolicy(menuPolicy);
  menuButton_->hide();  // until the menu has an item

  auto* buttons = new QGridLayout;
  buttons->setContentsMargins(LeadingMargins(*this, units.Width(firstText.x), 0, units.Width(firstText.x), 0));
  buttons->addWidget(menuButton_, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
  buttons->addWidget(closeButton_, 0, 1);
  buttons->setColumnStretch(0, 1);
  buttons->setColumnStretch(2, 1);
  outer->addLayout(column, 1);
  outer->addLayout(buttons);
}

void FirmwareProgressWindow::AddMenuItem(unsigned command, const QString& text) {
  windowMenu_->addSeparator();
  QAction* item = windowMenu_->addAction(text);
  item->setObjectName(QString::number(command));
  connect(item, &QAction::triggered, this, [this, command] { Act(MessageType::SysCommand, command); });
  menuButton_->show();
}

void FirmwareProgressWindow::showEvent(QShowEvent* event) {
  // Created now and not yet mapped: the frame gets no close box.
  if (!event->spontaneous()) OfferOnlyMoving(*this);
  QDialog::showEvent(event);
  if (!watchingExposure_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    watchingExposure_ = true;
  }
}

bool FirmwareProgressWindow::eventFilter(QObject* watched, QEvent* event) {
  // Shown or uncovered: the logic paints (and brings the window forward).
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    Act(MessageType::Paint, 0);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace platform
