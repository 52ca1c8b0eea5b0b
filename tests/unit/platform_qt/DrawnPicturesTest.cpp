// The pictures the program draws: the application icon (a grey printer) and
// the banner (a blue gradient with the emblem at its left end). Saved beside
// the screenshots to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "resources/qt/ApplicationIcon.h"
#include "resources/qt/Banner.h"

namespace {

void Save(const QImage& image, const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  EXPECT_TRUE(image.save(QStringLiteral(SCREENSHOT_DIR "/") + name, "PNG"));
}

TEST(DrawnPicturesTest, IconIsAGreyPrinterOnTransparency) {
  const QImage icon = resources::DrawApplicationIcon();
  Save(icon, QStringLiteral("application-icon.png"));
  Save(resources::DrawApplicationIcon(128), QStringLiteral("application-icon-128.png"));
  ASSERT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
  // The body: opaque grey, red, green and blue alike.
  int grey = 0;
  for (int y = 11; y < 25; ++y) {
    for (int x = 3; x < 29; ++x) {
      const QColor c = icon.pixelColor(x, y);
      if (c.alpha() == 255 && c.saturation() < 40 && c.value() > 60 && c.value() < 240) ++grey;
    }
  }
  EXPECT_GT(grey, 14 * 26 / 2);
}

TEST(DrawnPicturesTest, BannerIsABlueGradientWithTheEmblemOnTheLeft) {
  const QImage banner = resources::DrawBanner();
  Save(banner, QStringLiteral("banner.png"));
  ASSERT_EQ(banner.size(), QSize(705, 63));
  // Bottom row, clear of the emblem and the sheen: blue throughout, lighter
  // to the right.
  int lastValue = -1;
  for (int x = 80; x < 705; x += 25) {
    const QColor c = banner.pixelColor(x, 62);
    EXPECT_GT(c.blue(), c.red()) << x;
    EXPECT_GE(c.value(), lastValue) << x;
    lastValue = c.value();
  }
  // The emblem: white at the left end, nowhere on the right half.
  auto whiteIn = [&](int from, int to) {
    int count = 0;
    for (int y = 0; y < 63; ++y) {
      for (int x = from; x < to; ++x) count += banner.pixelColor(x, y).lightness() > 235 ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(whiteIn(0, 70), 100);
  EXPECT_EQ(whiteIn(352, 705), 0);
}

}  // namespace
