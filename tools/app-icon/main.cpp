// app-icon FOLDER NAME SIZE...: draws the program's icon, the picture of its
// windows, at each size into FOLDER/SIZExSIZE/apps/NAME.png, the layout of
// an icon theme such as hicolor. The build runs it to make the icons the
// desktop entry names.
//
// app-icon --windows ICON.ico BANNER.bmp: the pictures of the Windows
// program's resources, icon 128 at its natural size and bitmap 133 (the
// dialogs' banner).
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/qt/ApplicationIcon.h"
#include "resources/qt/Banner.h"

namespace {

constexpr int kSmallestSize = 8;
constexpr int kLargestSize = 1024;

int Usage() {
  std::fputs("usage: app-icon FOLDER NAME SIZE...\n       app-icon --windows ICON.ico BANNER.bmp\n", stderr);
  return 2;
}

bool ReadSize(const char* text, int& size) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < kSmallestSize || value > kLargestSize) return false;
  size = static_cast<int>(value);
  return true;
}

int WriteWindowsPictures(const char* icon, const char* banner) {
  if (!resources::DrawApplicationIcon().save(QString::fromLocal8Bit(icon), "ICO")) {
    std::fprintf(stderr, "app-icon: cannot write %s\n", icon);
    return 1;
  }
  if (!resources::DrawBanner().convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(banner), "BMP")) {
    std::fprintf(stderr, "app-icon: cannot write %s\n", banner);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--windows") return WriteWindowsPictures(argv[2], argv[3]);
  if (argc < 4) return Usage();
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return Usage();
  for (int i = 3; i < argc; ++i) {
    int size = 0;
    if (!ReadSize(argv[i], size)) {
      std::fprintf(stderr, "app-icon: not a size from %d to %d pixels: %s\n", kSmallestSize, kLargestSize, argv[i]);
      return 2;
    }
    const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString file = sizeFolder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(sizeFolder) || !resources::DrawApplicationIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "app-icon: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
