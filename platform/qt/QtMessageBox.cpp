#include "platform/qt/QtMessageBox.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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

// A box at least as wide as its caption needs on the frame. Window managers
// draw captions in a face up to half as large again as the dialogs' (often
// bold), with the frame's icon and buttons beside it, each about as wide as
// the bar is high; the toolkit's own allowance fits only the dialog's face
// and one button.
class CaptionWideMessageBox : public QMessageBox {
 protected:
  bool event(QEvent* event) override {
    // The box sets its own size from its text when it is shown and when its
    // contents change; the caption's width comes after.
    const bool handled = QMessageBox::event(event);
    if (isVisible() && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)) FitCaption();
    return handled;
  }

 private:
  void FitCaption() {
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(QFontInfo(font()).pointSizeF() * 3 / 2);
    const QFontMetrics title(titleFont);
    const int frameRoom = 6 * title.height();
    const int available = screen() != nullptr ? screen()->availableGeometry().width() : width();
    const int wanted = std::min(title.horizontalAdvance(windowTitle()) + frameRoom, available);
    if (wanted > width()) setFixedSize(wanted, height());
  }
};

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request) {
  std::unique_ptr<QMessageBox> box = std::make_unique<CaptionWideMessageBox>();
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
  // The standard button: its text is the toolkit's, in the language of the
  // translation QtUi loads for the resource library.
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
