#include "resources/qt/ApplicationIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace resources {
namespace {

// The design, in a 32 × 32 grid: paper standing in the input tray, the grey
// body with a darker front panel, the output slot with a printed sheet, a
// green status light and two buttons.
void PaintPrinter(QPainter& painter) {
  const QColor outline(70, 70, 74);

  // The input sheet behind the body.
  painter.setPen(QPen(QColor(150, 150, 150), 0.8));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(8.5, 2.5, 15, 11));
  painter.setPen(QPen(QColor(170, 170, 180), 0.8));
  for (double y : {5.5, 7.5, 9.5}) painter.drawLine(QPointF(10.5, y), QPointF(21.5, y));

  // The body.
  QLinearGradient body(0, 10, 0, 27);
  body.setColorAt(0.0, QColor(214, 214, 218));
  body.setColorAt(1.0, QColor(142, 142, 148));
  painter.setPen(QPen(outline, 1.0));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(2.5, 10.5, 27, 15), 2.5, 2.5);

  // The front panel and the status light.
  painter.setPen(QPen(QColor(96, 96, 102), 0.8));
  painter.setBrush(QColor(118, 118, 124));
  painter.drawRoundedRect(QRectF(5.5, 13.5, 21, 5), 1, 1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 200, 80));
  painter.drawEllipse(QPointF(23.5, 16), 1.3, 1.3);
  painter.setBrush(QColor(196, 196, 200));
  painter.drawRect(QRectF(8, 15.2, 3, 1.6));
  painter.drawRect(QRectF(12, 15.2, 3, 1.6));

  // The output slot and the printed sheet coming out of it.
  painter.setPen(QPen(outline, 1.0));
  painter.setBrush(QColor(52, 52, 56));
  painter.drawRect(QRectF(6.5, 21.5, 19, 2));
  painter.setPen(QPen(QColor(150, 150, 150), 0.8));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(8.5, 23, 15, 6.5));
  painter.setPen(QPen(QColor(40, 90, 170), 0.9));
  painter.drawLine(QPointF(10.5, 25.5), QPointF(21.5, 25.5));
  painter.drawLine(QPointF(10.5, 27.5), QPointF(17.5, 27.5));
}

}  // namespace

QImage DrawApplicationIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);
  PaintPrinter(painter);
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(DrawApplicationIcon(size)));
  return icon;
}

}  // namespace resources
