/*
 * Builds the About dialog from its template's sizes and hands it back without showing it. The font
 * is measured once, and the template's numbers are converted with those units into minimum sizes,
 * margins and gaps, so the grid can grow while the proportions hold. The child widgets belong to
 * the box, and OK closes it through accept, which does not delete it.
 */
#include "platform/qt/AboutBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/DialogTemplates.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/TemplateWidgets.h"
#include "resources/qt/ApplicationIcon.h"

namespace platform {
namespace {

QLabel* FixedLine(QDialog& box, const QString& text, const TemplateControl& control, const DialogUnits& units) {
  auto* label = new QLabel(text, &box);
  label->setTextFormat(Qt::PlainText);
  label->setMinimumSize(units.Size(control.rect.width, control.rect.height));
  return label;
}

}  // namespace

// The caller owns the box. With a parent, it must be destroyed before that parent, which would
// otherwise delete it as a child.
std::unique_ptr<QDialog> MakeAboutBox(QWidget* parent) {
  using namespace about_template;
  auto box = std::make_unique<QDialog>(parent);
  box->setObjectName(QStringLiteral("aboutBox"));
  box->setWindowTitle(QStringLiteral("About Downloader"));
  box->setWindowIcon(resources::ApplicationIcon());
  const DialogUnits units(box->font());

  auto* icon = new QLabel(box.get());
  icon->setPixmap(QPixmap::fromImage(resources::DrawApplicationIcon()));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  auto* ok = new QPushButton(QStringLiteral("OK"), box.get());
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setMinimumSize(units.Size(kOkButton.rect.width, kOkButton.rect.height));
  QObject::connect(ok, &QPushButton::clicked, box.get(), &QDialog::accept);

  // Icon | two lines of text | OK, with the template's margins.
  auto* grid = new QGridLayout(box.get());
  grid->setContentsMargins(LeadingMargins(*box, units.Width(kIcon.rect.x), units.Height(kOkButton.rect.y),
                                          units.Width(kDialog.width - kOkButton.rect.x - kOkButton.rect.width),
                                          units.Height(kOkButton.rect.y)));
  // Each gap is the room between two rectangles: 40 - 11 - 20 = 9 units from icon to text, 25 - 10
  // - 8 = 7 between the lines.
  grid->setHorizontalSpacing(units.Width(kVersion.rect.x - kIcon.rect.x - kIcon.rect.width));
  grid->setVerticalSpacing(units.Height(kNotice.rect.y - kVersion.rect.y - kVersion.rect.height));
  grid->addWidget(icon, 0, 0, 2, 1);
  grid->addWidget(FixedLine(*box, QStringLiteral("Downloader Version 1.0"), kVersion, units), 0, 1);
  grid->addWidget(FixedLine(*box, QStringLiteral("Copyright (C) Corvane"), kNotice, units), 1, 1);
  grid->addWidget(ok, 0, 2, Qt::AlignTop);
  // Row 2 is empty and takes the extra height, so the two lines keep their gap when the box grows.
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
  box->setMinimumSize(units.Size(kDialog.width, kDialog.height));
  return box;
}

}  // namespace platform
