#pragma once
// Dialog units: the coordinates of the dialog templates, relative to the
// dialog's font. A horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height, as the classic
// dialog manager measures them.
#include <QFont>
#include <QRect>
#include <QSize>

namespace platform {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int Width(int units) const { return (units * baseWidth_ + 2) / 4; }
  int Height(int units) const { return (units * baseHeight_ + 4) / 8; }
  QSize Size(int width, int height) const { return QSize(Width(width), Height(height)); }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(Width(x), Height(y), Width(width), Height(height));
  }

  int BaseWidth() const { return baseWidth_; }
  // Every later dialog's horizontal units in percent of the font's (a
  // language whose texts run longer than English widens its dialogs).
  static void SetWidthPercent(int percent);
  int BaseHeight() const { return baseHeight_; }

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace platform
