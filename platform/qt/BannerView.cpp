/*
 * Draws the banner once, at construction, and repaints from that image; the height is fixed to the
 * picture's while the layout alone decides the width.
 */
#include "platform/qt/BannerView.h"

#include <QPainter>

#include "resources/qt/Banner.h"

namespace platform {

BannerView::BannerView(QWidget* parent) : QWidget(parent), picture_(resources::DrawBanner()) {
  setFixedHeight(picture_.height());
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void BannerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
  // A 620-pixel control with a 500-pixel picture stretches the last column over 120 pixels.
  if (width() > picture_.width()) {
    const QImage lastColumn = picture_.copy(picture_.width() - 1, 0, 1, picture_.height());
    painter.drawImage(QRect(picture_.width(), 0, width() - picture_.width(), picture_.height()), lastColumn);
  }
}

}  // namespace platform
