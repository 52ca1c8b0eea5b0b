#include "platform/qt/QtMessageBox.h"

#include <QLabel>
#include <QPushButton>

#include "resources/qt/ApplicationIcon.h"

namespace platform {

QString MessageBoxText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.remove(QLatin1Char('\r'));
  return shown;
}

namespace {

// Every line read from right to left, whatever its first letter: a
// right-to-left mark opens each line.
QString RightToLeftReading(const QString& text) {
  const QChar mark(0x200F);
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) line.prepend(mark);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request) {
  auto box = std::make_unique<QMessageBox>();
  box->setObjectName(QStringLiteral("messageBox"));
  box->setWindowTitle(QString::fromStdString(request.caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(MessageBoxText(request.text));
  box->setWindowIcon(resources::ApplicationIcon());
  if (request.icon == MessageBoxIcon::Warning) {
    box->setIcon(QMessageBox::Warning);
  } else {
    box->setIconPixmap(QPixmap::fromImage(resources::DrawApplicationIcon()));
  }
  QPushButton* ok = box->addButton(QMessageBox::Ok);
  ok->setObjectName(QStringLiteral("1"));
  box->setDefaultButton(ok);
  box->setEscapeButton(ok);
  if (request.rightToLeft) {
    // Right-aligned, reading from right to left: the leading edge of the
    // layout and of the text is the right one.
    box->setLayoutDirection(Qt::RightToLeft);
    box->setText(RightToLeftReading(box->text()));
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    }
  }
  return box;
}

}  // namespace platform
