// The firmware progress window alone, driven through the DialogView calls
// as the dialog's logic drives it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "QtTestSupport.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/FirmwareProgressWindow.h"
#include "platform/qt/QtDialogView.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace {

using platform::Message;
using platform::MessageType;
namespace layout = platform::progress_template;

class FirmwareProgressViewTest : public ::testing::Test {
 protected:
  // Fills the view with a typical start of an update: closing text hidden, Close disabled, the bar
  // near its beginning. The tests below start from this state and change only what they are about.
  // The window is not shown yet.
  FirmwareProgressViewTest() {
    view->SetTitle("Corvane Printer Update");
    view->SetControlText(1001, "The firmware in your printer is now being updated. ");
    view->SetControlText(1002,
                         "While the printer is being updated, please do not touch the printer, the cable, or the "
                         "PC.  Do not power cycle the printer.");
    view->SetControlBold(1002, true);
    view->SetControlText(1003,
                         "You will see the printer display indicate Downloading, Erasing, Programming, and then the "
                         "printer will restart.  At that time the Close button below will become enabled, and you "
                         "may select it.");
    view->SetControlText(1004, "This operation normally takes about 3 minute(s).");
    view->SetControlText(1005, "Thank you for your patience.\nEnjoy your new Corvane Brivora printer!");
    view->ShowControl(1005, false);
    view->SetControlText(1, "&Close");
    view->EnableControl(1, false);
    view->SetProgressRange(1000, 1, 150000);
    view->SetProgressPosition(1000, 1000);
  }

  // The view comes from QtUi, which makes a QtDialogView for this template, so the cast reaches
  // the real window behind the interface.
  platform::FirmwareProgressWindow& Window() { return static_cast<platform::QtDialogView&>(*view).Window(); }
  // Controls are found by object name, which is the template id in decimal digits. The result is
  // null when no control has that name or when it is not of the requested widget type.
  template <class Widget = QWidget>
  Widget* Control(const char* id) {
    return Window().findChild<Widget*>(QString::fromLatin1(id));
  }

  // The messages the window posted, until the loop has nothing more.
  std::vector<Message> TakeMessages() {
    std::vector<Message> messages;
    // The virtual loop answers Quit when nothing is left to deliver. That ends the collection, and
    // the Quit itself is not part of the result.
    for (Message message = loop.GetMessage(); message.type != MessageType::Quit; message = loop.GetMessage()) {
      messages.push_back(message);
    }
    return messages;
  }

  void ShowActive() {
    view->Show();
    Window().activateWindow();
    // Activation is not immediate, so events are handled until the window reports it. The keys the
    // tests send afterwards then go to an active window.
    ASSERT_TRUE(qttest::ProcessEventsUntil([&] { return Window().isActiveWindow(); }));
  }

  // The order of these members matters: the UI is built on the loop, and the view needs the UI,
  // the window id and the loop. On destruction the view goes first and the loop last.
  platform::VirtualMessageLoop loop;
  platform::QtUi ui{loop};
  // The handler does nothing. The tests read the messages with TakeMessages instead of letting a
  // dialog's logic act on them.
  const platform::WindowId window = loop.RegisterWindow([](const Message&) { return true; });
  std::unique_ptr<platform::DialogView> view = ui.CreateDialog(platform::kFirmwareProgressDialog, window, loop);
};

// A null result is the answer both for a template known under another name and for an id that is
// no template at all.
TEST(QtUiDialogTest, OnlyTheProgressTemplateHasAWindow) {
  platform::VirtualMessageLoop loop;
  platform::QtUi ui(loop);
  EXPECT_NE(ui.CreateDialog(platform::kFirmwareProgressDialog, 1, loop), nullptr);
  EXPECT_EQ(ui.CreateDialog(platform::kAboutDialog, 1, loop), nullptr);
  EXPECT_EQ(ui.CreateDialog(4711, 1, loop), nullptr);
}

TEST_F(FirmwareProgressViewTest, ControlsKeepTheTemplateIdsOrderAndLeastSizes) {
  view->Show();
  // Template sizes are in dialog units, whose size in pixels depends on the font, so the
  // conversion uses the window's own font.
  const platform::DialogUnits units(Window().font());
  // The template gives least sizes: the layout may grow with font and text, so widths and heights
  // are compared with "at least", while left edges and the banner's top must match exactly.
  EXPECT_GE(Window().width(), units.Width(layout::kDialog.width));
  EXPECT_GE(Window().height(), units.Height(layout::kDialog.height));

  // Top to bottom: banner, the five texts, the bar, the button.
  std::vector<int> tops;
  for (const char* id : {"1014", "1001", "1002", "1003", "1004", "1005", "1000", "1"}) {
    QWidget* control = Control(id);
    ASSERT_NE(control, nullptr) << id;
    tops.push_back(control->geometry().top());
  }
  // Sorted and without equal neighbours means strictly rising. Tops of 0, 70, 70 would pass
  // is_sorted alone, although two controls would share a row.
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()) && std::adjacent_find(tops.begin(), tops.end()) == tops.end());

  for (const auto& text : layout::kTexts) {
    const QWidget* control = Control(std::to_string(text.id).c_str());
    EXPECT_GE(control->width(), units.Width(text.rect.width)) << text.id;
    EXPECT_GE(control->height(), units.Height(text.rect.height)) << text.id;
    EXPECT_EQ(control->x(), units.Width(text.rect.x)) << text.id;
  }
  EXPECT_GE(Control("1000")->width(), units.Width(layout::kProgressBarControl.rect.width));
  EXPECT_GE(Control("1")->width(), units.Width(layout::kCloseButtonControl.rect.width));
  // One pixel is allowed for rounding. A button 100 wide at x = 100 has its right edge at 199 and
  // its centre at 149, while half of a window 300 wide is 150.
  EXPECT_LE(std::abs(Control("1")->geometry().center().x() - Window().width() / 2), 1);
  EXPECT_EQ(Control("1014")->y(), units.Height(layout::kBannerControl.rect.y));
  // The banner's height is a fixed number of pixels and does not follow the font as the other
  // sizes do.
  EXPECT_EQ(Control("1014")->height(), 63);
  EXPECT_NE(Control<QLabel>("1015"), nullptr);
  EXPECT_TRUE(Control<QLabel>("1015")->text().isEmpty());
  EXPECT_EQ(Window().windowTitle(), QStringLiteral("Corvane Printer Update"));
}

TEST_F(FirmwareProgressViewTest, LongerTranslatedTextsStillFit) {
  const std::string longer =
      "Sie werden sehen, dass das Druckerdisplay Herunterladen, Löschen und Programmieren anzeigt und der Drucker "
      "anschließend neu startet. Dann wird die Schaltfläche Schließen unten aktiviert, und Sie können sie "
      "auswählen. Bitte schalten Sie den Drucker währenddessen nicht aus und ziehen Sie kein Kabel ab.";
  // The texts are set before the window is shown, so its first layout already has to make room for
  // them.
  view->SetControlText(1003, longer);
  view->SetControlText(1002, longer);
  view->Show();
  for (const char* id : {"1002", "1003"}) {
    auto* text = Control<QLabel>(id);
    // heightForWidth is the height the wrapped text needs at the label's present width. A smaller
    // label would cut off its last lines.
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << id;
  }
  qttest::SaveScreenshot(Window(), "progress-long-translated-texts");
}

TEST_F(FirmwareProgressViewTest, ShowsWhatTheLogicSets) {
  view->Show();
  EXPECT_TRUE(Control("1002")->font().bold());
  EXPECT_FALSE(Control("1001")->font().bold());
  EXPECT_EQ(Control<QPushButton>("1")->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(Control("1")->isEnabled());
  EXPECT_FALSE(Control("1005")->isVisible());
  auto* bar = Control<QProgressBar>("1000");
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->maximum(), 150000);
  EXPECT_EQ(bar->value(), 1000);

  // Complete: the texts greyed, the closing text in the room kept for it.
  const QRect barBefore = bar->geometry();
  // The bar's geometry was recorded before these changes. Showing text 1005 must not move the bar,
  // so its room has to be reserved while it is still hidden.
  view->SetProgressPosition(1000, 150000);
  for (int id : {1001, 1002, 1003, 1004}) view->EnableControl(id, false);
  view->ShowControl(1005, true);
  view->EnableControl(1, true);
  view->SetFocus(1);
  EXPECT_EQ(bar->value(), 150000);
  EXPECT_EQ(bar->geometry(), barBefore);
  EXPECT_TRUE(Control("1005")->isVisible());
  EXPECT_FALSE(Control("1003")->isEnabled());
  EXPECT_TRUE(Control("1")->isEnabled());
  // focusWidget tells which child holds the focus within its window, so the check does not depend
  // on the window being active.
  EXPECT_EQ(Window().focusWidget(), Control("1"));
}

TEST_F(FirmwareProgressViewTest, RangesBeyondTheBarsNumbersAreScaled) {
  // QProgressBar counts in int, which ends at 2,147,483,647, so a range up to 4,000,000,000 cannot
  // be passed on as it is.
  view->SetProgressRange(1000, 1, 4'000'000'000u);
  view->SetProgressPosition(1000, 2'000'000'000u);
  auto* bar = Control<QProgressBar>("1000");
  EXPECT_GT(bar->maximum(), 0);
  // Only the proportion is fixed, not the scaled numbers: 2,000,000,000 of 4,000,000,000 must show
  // as half, within one percent. The end of the range must reach the bar's maximum exactly.
  EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.5, 0.01);
  view->SetProgressPosition(1000, 4'000'000'000u);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Ids other than the bar's are not a bar.
  view->SetProgressPosition(1001, 7);
  view->SetControlText(4711, "nowhere");
  EXPECT_EQ(bar->value(), bar->maximum());
}

using ProgressWindow = platform::FirmwareProgressWindow;

// One thing the user can do, and the messages that must come of it, as pairs of type and id in the
// order posted. An empty list means the action must stay without effect.
struct Action {
  const char* name;
  std::function<void(platform::DialogView&, ProgressWindow&)> act;
  std::vector<std::pair<MessageType, unsigned>> expected;
};

class FirmwareProgressActionTest : public FirmwareProgressViewTest,
                                   public ::testing::WithParamInterface<Action> {};

TEST_P(FirmwareProgressActionTest, BecomesAMessageForTheWindow) {
  // The item is there in each case, though only "MenuItem" triggers it.
  view->AddMenuItem(16, "&About Downloader...");
  ShowActive();
  TakeMessages();  // the Paint of the first showing
  GetParam().act(*view, Window());
  std::vector<std::pair<MessageType, unsigned>> got;
  for (const Message& message : TakeMessages()) {
    // Each message must be addressed to the window id given to CreateDialog, since that is where
    // the dialog's logic listens.
    EXPECT_EQ(message.window, window);
    got.emplace_back(message.type, message.id);
  }
  EXPECT_EQ(got, GetParam().expected);
  EXPECT_TRUE(Window().isVisible());  // only the logic closes the window
}

// Escape and the window manager's close give the same command, 2, while the Close button gives 1.
// The fixture leaves that button disabled, so the two cases that expect nothing act at once, and
// the two that expect command 1 enable it first.
const Action kActions[] = {
    {"Escape", [](platform::DialogView&, ProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
     {{MessageType::Command, 2}}},
    {"WindowManagerClose", [](platform::DialogView&, ProgressWindow& w) { w.close(); }, {{MessageType::Command, 2}}},
    {"F1", [](platform::DialogView&, ProgressWindow& w) { QTest::keyClick(&w, Qt::Key_F1); }, {{MessageType::Help, 0}}},
    {"MenuItem",
     [](platform::DialogView&, ProgressWindow& w) { w.WindowMenu()->findChild<QAction*>(QStringLiteral("16"))->trigger(); },
     {{MessageType::SysCommand, 16}}},
    {"DisabledCloseButton",
     [](platform::DialogView&, ProgressWindow& w) { QTest::mouseClick(w.CloseButton(), Qt::LeftButton); }, {}},
    {"EnterWhileCloseIsDisabled", [](platform::DialogView&, ProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Return); },
     {}},
    {"CloseButton",
     [](platform::DialogView& view, ProgressWindow& w) {
       view.EnableControl(1, true);
       QTest::mouseClick(w.CloseButton(), Qt::LeftButton);
     },
     {{MessageType::Command, 1}}},
    {"EnterOnTheEnabledClose",
     [](platform::DialogView& view, ProgressWindow& w) {
       view.EnableControl(1, true);
       // Return is to press the focused button, so Close needs the focus as well as being enabled.
       view.SetFocus(1);
       QTest::keyClick(&w, Qt::Key_Return);
     },
     {{MessageType::Command, 1}}},
};

// Each case appears under its own name in the test's name. GoogleTest wants such names unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Actions, FirmwareProgressActionTest, ::testing::ValuesIn(kActions),
                         [](const ::testing::TestParamInfo<Action>& info) { return std::string(info.param.name); });

TEST_F(FirmwareProgressViewTest, ShowingTheWindowPaintsIt) {
  view->Show();
  // The native window handle exists only once the window has been shown, so Show has to come
  // first.
  ASSERT_TRUE(qttest::ProcessEventsUntil([&] { return Window().windowHandle()->isExposed(); }));
  const std::vector<Message> messages = TakeMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().type, MessageType::Paint);
  EXPECT_EQ(messages.front().window, window);
}

TEST_F(FirmwareProgressViewTest, WindowMenuHasTheItemsTheLogicAdds) {
  // Before the window is shown no child is visible, so isVisible would prove nothing here.
  // isHidden is true only because the button itself was hidden.
  EXPECT_TRUE(Control<QToolButton>("windowMenuButton")->isHidden());
  view->AddMenuItem(16, "&About Downloader...");
  view->Show();
  EXPECT_TRUE(Control<QToolButton>("windowMenuButton")->isVisible());
  QList<QAction*> items;
  for (QAction* action : Window().WindowMenu()->actions()) {
    if (!action->isSeparator()) items.push_back(action);
  }
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.front()->text(), QStringLiteral("&About Downloader..."));
}

TEST_F(FirmwareProgressViewTest, AboutBoxIsModalOverTheWindow) {
  view->Show();
  QString title;
  QStringList lines;
  bool hasIcon = false;
  // ShowAboutBox returns only when the box is closed, so the look at it and the click that ends it
  // are queued beforehand.
  loop.CallAt(500, [&] {
    QWidget* box = qttest::ActiveModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("aboutBox"));
    title = box->windowTitle();
    for (QLabel* label : box->findChildren<QLabel*>()) {
      // The labels hold either a text or a picture. Texts are collected to be counted below, and
      // one label with a picture is enough for the icon.
      if (!label->text().isEmpty()) lines << label->text();
      hasIcon = hasIcon || !label->pixmap().isNull();
    }
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
  });
  view->ShowAboutBox();
  EXPECT_EQ(title, QStringLiteral("About Downloader"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Downloader Version 1.0")));
  EXPECT_EQ(lines.size(), 2);
  EXPECT_TRUE(hasIcon);
  EXPECT_EQ(qttest::ActiveModalBox(), nullptr);
}

TEST_F(FirmwareProgressViewTest, CloseHidesWithoutAMessage) {
  ShowActive();
  // Messages from showing the window are taken away first, so that whatever is found after Close
  // can only come from Close.
  TakeMessages();
  // Close is the logic's own call and hides the window silently. The user's close, in the cases
  // above, posts command 2 and leaves the window open.
  view->Close();
  EXPECT_FALSE(Window().isVisible());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(FirmwareProgressViewTest, MinimizedAndForeground) {
  ShowActive();
  EXPECT_FALSE(view->IsMinimized());
  Window().showMinimized();
  EXPECT_TRUE(view->IsMinimized());
  Window().showNormal();
  view->BringToForeground();
  EXPECT_TRUE(qttest::ProcessEventsUntil([&] { return Window().isActiveWindow(); }));
}

}  // namespace
