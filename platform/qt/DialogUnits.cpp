#include "platform/qt/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace platform {
namespace {

int widthPercent = 100;

}  // namespace

void DialogUnits::SetWidthPercent(int percent) { widthPercent = percent; }

DialogUnits::DialogUnits(const QFont& font) {
  // The average width of the 52 letters, rounded, and the font's height.
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseWidth_ = qMax(1, ((letters / 26 + 1) / 2 * widthPercent + 50) / 100);
  baseHeight_ = qMax(1, metrics.height());
}

}  // namespace platform
