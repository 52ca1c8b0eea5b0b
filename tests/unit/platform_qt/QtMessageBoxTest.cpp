// The application's message box on the desktop: what it shows, left to
// right and right to left, and that it always answers OK.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "QtTestSupport.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace {

using platform::MessageBoxIcon;
using platform::MessageBoxRequest;

// Text 129 as the application box receives it: each "[#slf]" became LF CR.
const std::string kThreeLineText =
    "Unable to find the correct printer on your system. \n\rThis bundle is specific to the Brivora 4000.\n\n"
    "Install the software and try again, or verify the printer \n\rupdate bundle is correct for your printer.";

// A copy of what the box looked like, taken while it was open, for checks after it has closed. If
// no box is found the defaults stay, for example 0 buttons and an empty title.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool hasPixmap = false;
  int buttons = 0;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  Qt::Alignment textAlignment;
  QRect iconGeometry, labelGeometry;
  std::string screenshot;
};

// Show stores the box's answer in result and returns its looks separately. The loop is declared
// before ui because ui is built on it.
class QtMessageBoxTest : public ::testing::Test {
 protected:
  // Shows the box through the UI; at a virtual second the "user" looks at
  // it and closes it with the given action.
  SeenBox Show(const MessageBoxRequest& request, const std::string& screenshot,
               const std::function<void(QMessageBox&)>& close = [](QMessageBox& box) {
                 QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
               }) {
    SeenBox seen;
    // Scheduled before the box is opened, since ShowMessageBox returns only after the box is
    // closed. For the same reason the references to seen and close are still valid when this runs.
    loop.CallAt(1000, [&] {
      auto* box = qobject_cast<QMessageBox*>(qttest::ActiveModalBox());
      if (box == nullptr) return;
      // This name and the icon label's are Qt's internal object names, so both lookups allow for
      // null and then leave an empty geometry.
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.hasPixmap = !box->iconPixmap().isNull();
      seen.buttons = static_cast<int>(box->buttons().size());
      seen.direction = box->layoutDirection();
      seen.textAlignment = label != nullptr ? label->alignment() : Qt::Alignment();
      seen.labelGeometry = label != nullptr ? label->geometry() : QRect();
      auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
      seen.iconGeometry = icon != nullptr ? icon->geometry() : QRect();
      if (!screenshot.empty()) seen.screenshot = qttest::SaveScreenshot(*box, screenshot);
      // Must stay last: everything above needs the box while it is still open.
      close(*box);
    });
    result = ui.ShowMessageBox(request);
    return seen;
  }

  platform::VirtualMessageLoop loop;
  platform::QtUi ui{loop};
  int result = 0;
};

TEST_F(QtMessageBoxTest, LeftToRightShowsTextCaptionOkAndTheProgramIcon) {
  const SeenBox seen = Show({kThreeLineText, "Corvane Printer Update", MessageBoxIcon::Application, false, 0},
                            "message-box-ltr");
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_EQ(seen.title, QStringLiteral("Corvane Printer Update"));
  EXPECT_FALSE(seen.text.contains(QLatin1Char('\r')));
  // Without the carriage returns four line feeds remain, so the split gives five pieces, the third
  // of them empty.
  EXPECT_EQ(seen.text.split(QLatin1Char('\n')).size(), 5);  // three lines and the blank one
  // The program's icon is set as a pixmap, for which Qt reports NoIcon; the next check shows that
  // a picture is there all the same.
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_TRUE(seen.hasPixmap);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_EQ(seen.direction, Qt::LeftToRight);
  EXPECT_LT(seen.iconGeometry.left(), seen.labelGeometry.left());
  EXPECT_FALSE(seen.screenshot.empty());
}

// The blank line in the middle of the text must carry the direction mark too, as the loop looks at
// the first character of every line.
TEST_F(QtMessageBoxTest, RightToLeftIsRightAlignedAndMirrored) {
  const SeenBox seen = Show({kThreeLineText, "Corvane Printer Update", MessageBoxIcon::Application, true, 0},
                            "message-box-rtl");
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_EQ(seen.direction, Qt::RightToLeft);
  EXPECT_TRUE(seen.textAlignment & Qt::AlignRight);
  // In a right-to-left layout Qt swaps left and right alignment unless AlignAbsolute is set, so
  // AlignRight alone would put the text on the left.
  EXPECT_TRUE(seen.textAlignment & Qt::AlignAbsolute);
  // The icon stands on the right, the text to its left.
  EXPECT_GT(seen.iconGeometry.left(), seen.labelGeometry.left());
  // Each line reads from right to left, even one that starts with a Latin letter.
  for (const QString& line : seen.text.split(QLatin1Char('\n'))) EXPECT_EQ(line.front(), QChar(0x200F));
  EXPECT_FALSE(seen.screenshot.empty());
}

TEST_F(QtMessageBoxTest, WarningIconWhenAsked) {
  const SeenBox seen = Show({"Windows sockets initialization failed.", "Corvane Printer Update",
                             MessageBoxIcon::Warning, false, 0},
                            "message-box-warning");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

TEST_F(QtMessageBoxTest, EveryWayOfClosingAnswersOk) {
  const std::function<void(QMessageBox&)> ways[] = {
      [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
      [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
      [](QMessageBox& box) { box.close(); },
  };
  for (const auto& way : ways) {
    // Cleared so that the answer of the previous round cannot pass for this one's.
    result = 0;
    // The empty name makes Show skip the screenshot.
    Show({"Test Page", "A test page has been sent to your printer.", MessageBoxIcon::Application, false, 0}, "",
         way);
    EXPECT_EQ(result, platform::kIdOk);
    // A box still open here would be picked up by the next round's lookup.
    EXPECT_EQ(qttest::ActiveModalBox(), nullptr);
  }
}

TEST(MessageBoxTextTest, DropsEveryCarriageReturn) {
  // Line feeds alone decide the breaks: both LF CR and CR LF become one, while the lone CR between
  // c and d vanishes and joins them.
  EXPECT_EQ(platform::MessageBoxText("a\n\rb\r\nc\rd"), QStringLiteral("a\nb\ncd"));
  EXPECT_EQ(platform::MessageBoxText("Größe \xd7\x90"), QString::fromUtf8("Größe \xd7\x90"));
  EXPECT_EQ(platform::MessageBoxText(""), QString());
}

}  // namespace
