/*
 * Paints the banner in layers, each over the last: an opaque gradient, a translucent sheen, then
 * the emblem. The emblem's measures all derive from one radius, so that argument alone resizes it.
 */
#include "resources/qt/Banner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace resources {
namespace {

// The emblem: a white ring around an arrow that points down into a tray,
// the sign of something being delivered to the printer.
void PaintEmblem(QPainter& painter, QPointF centre, double radius) {
  // The glow fades to full transparency exactly at the edge of the ellipse it fills, which leaves
  // no visible rim. At radius 21 it reaches 33.6 pixels, slightly more than half the banner's
  // height, so the image clips it at top and bottom.
  QRadialGradient glow(centre, radius * 1.6);
  glow.setColorAt(0.0, QColor(255, 255, 255, 90));
  glow.setColorAt(1.0, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius * 1.6, radius * 1.6);

  painter.setPen(QPen(Qt::white, radius * 0.14));
  painter.setBrush(QColor(255, 255, 255, 40));
  painter.drawEllipse(centre, radius, radius);

  // Ten units make the radius, 2.1 pixels each at radius 21. The tray's lower edge lies 5.4 + 1.8
  // = 7.2 units below the centre, which keeps it inside the ring.
  const double unit = radius / 10.0;
  QPainterPath arrow;
  arrow.moveTo(centre + QPointF(-1.6 * unit, -6 * unit));
  arrow.lineTo(centre + QPointF(1.6 * unit, -6 * unit));
  arrow.lineTo(centre + QPointF(1.6 * unit, 0));
  arrow.lineTo(centre + QPointF(4.2 * unit, 0));
  arrow.lineTo(centre + QPointF(0, 4.2 * unit));
  arrow.lineTo(centre + QPointF(-4.2 * unit, 0));
  arrow.lineTo(centre + QPointF(-1.6 * unit, 0));
  arrow.closeSubpath();
  // Without this the ring's thick pen would also outline the arrow and the tray.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawPath(arrow);
  painter.drawRoundedRect(QRectF(centre + QPointF(-5 * unit, 5.4 * unit), QSizeF(10 * unit, 1.8 * unit)),
                          0.6 * unit, 0.6 * unit);
}

}  // namespace

QImage DrawBanner() {
  QImage image(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient gradient(0, 0, kBannerWidth, 0);
  gradient.setColorAt(0.0, QColor(8, 36, 104));
  gradient.setColorAt(0.45, QColor(22, 86, 170));
  gradient.setColorAt(1.0, QColor(150, 196, 240));
  // A new QImage has undefined pixels, so this opaque fill of the whole area must come before the
  // translucent layers.
  painter.fillRect(image.rect(), gradient);

  // A soft light along the top edge.
  QLinearGradient sheen(0, 0, 0, kBannerHeight);
  sheen.setColorAt(0.0, QColor(255, 255, 255, 46));
  sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
  painter.fillRect(image.rect(), sheen);

  PaintEmblem(painter, QPointF(34, kBannerHeight / 2.0), 21);
  return image;
}

}  // namespace resources
