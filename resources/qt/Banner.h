#pragma once
// Bitmap 133, the banner across the top of the dialogs: 705 × 63 pixels, a
// horizontal blue gradient with the program's emblem at its left end.
#include <QImage>

namespace resources {

inline constexpr int kBannerWidth = 705;
inline constexpr int kBannerHeight = 63;

QImage DrawBanner();

}  // namespace resources
