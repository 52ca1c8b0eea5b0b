#pragma once
// Icon 128, the program's own icon: a grey printer seen from the front. It is
// drawn at any size from one 32-unit design; 32 × 32 is its natural size.
#include <QIcon>
#include <QImage>

namespace resources {

inline constexpr int kApplicationIconSize = 32;

QImage DrawApplicationIcon(int size = kApplicationIconSize);
// The icon at the sizes a window manager asks for (16 to 64 pixels).
QIcon ApplicationIcon();

}  // namespace resources
