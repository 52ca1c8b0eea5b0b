// The language and location dialog on the desktop UI: its logic on the
// virtual clock, its window on Qt's offscreen platform, the "user" acting
// through Qt's own input. Every page is saved as a screenshot.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "QtTestSupport.h"
#include "app/CDownloaderApp.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"
#include "platform/qt/LanguageLocationWindow.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtLanguageLocationView.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer/LanguageDialogPrinter.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct DesktopFakePlatform : FakePlatform {
  // The base and its loop exist before the desktop UI is built on them, and the services then
  // point at this object's own member. It must not be moved while they are in use.
  DesktopFakePlatform() { services.ui = &desktop; }
  platform::QtUi desktop{loop};
};

// The dialog lives only inside DoModal, so tests find it among the top-level widgets. Null means
// that none is visible, and the helpers below therefore work only while the dialog is on screen.
platform::LanguageLocationWindow* LanguageWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<platform::LanguageLocationWindow*>(widget); window && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

void ActivateLanguageWindow() {
  LanguageWindow()->activateWindow();
  // Activation takes effect through events, so they are handled until it is reported. A failed
  // assertion here ends only this helper and not the step that called it.
  ASSERT_TRUE(qttest::ProcessEventsUntil([] { return LanguageWindow()->isActiveWindow(); }));
}

QComboBox* List(int id) { return LanguageWindow()->List(id); }
QPushButton* Button(int id) { return LanguageWindow()->Button(id); }
QString Text(int id) { return LanguageWindow()->findChild<QLabel*>(QString::number(id))->text(); }

QStringList Entries(int id) {
  QStringList entries;
  for (int index = 0; index < List(id)->count(); ++index) entries << List(id)->itemText(index);
  return entries;
}

// Chooses an entry with the keyboard, as a user would: focus on the list,
// then the arrow keys until it is selected.
void ChooseWithKeys(int id, const QString& text) {
  QComboBox* list = List(id);
  const int target = list->findText(text);
  ASSERT_GE(target, 0) << text.toStdString();
  list->setFocus(Qt::TabFocusReason);
  // The number of keys is limited by the number of entries, so a list that ignores them fails the
  // check below instead of looping forever. From "English" at index 2 to "Chinese (Simplified)" at
  // 0 takes two presses of Up.
  for (int keys = 0; keys < list->count() && list->currentIndex() != target; ++keys) {
    QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  }
  EXPECT_EQ(list->currentIndex(), target) << text.toStdString();
}

class LanguageDialogOnDesktopTest : public ::testing::Test {
 protected:
  LanguageDialogOnDesktopTest() {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    folder = std::filesystem::path(::testing::TempDir()) / ("language-desktop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Set before InitInstance, so that the start-up already works with an executable inside the
    // temporary folder, which the destructor removes.
    fake.system.executablePath = (folder / "downloader").string();
    app.InitInstance();
    job = std::make_unique<FwLocDl>(app);  // takes the log the start-up opened
    // "sv" goes in front of the printer's own languages. Its name, Swedish, must still come last
    // in the list, which shows that the order is not simply the printer's.
    SetUpLanguageDialogPrinter(*job);
    // A language whose name sorts after the others.
    job->capabilities.supportedLanguages.insert(job->capabilities.supportedLanguages.begin(), "sv");
  }
  ~LanguageDialogOnDesktopTest() override {
    job.reset();  // it writes its last line before the log closes
    app.ExitInstance();
    std::filesystem::remove_all(folder);
  }

  // The "user" acts at a virtual time; Qt's events are handled first.
  void At(uint64_t ms, std::function<void()> action) {
    fake.loop.CallAt(ms, [action = std::move(action)] {
      // Pending Qt events are handled first, so each step sees the window as the previous one left
      // it.
      platform::PumpQtEvents(10);
      // Without a dialog the step fails here and its action is skipped, because the helpers it
      // uses would have no window to work on.
      ASSERT_NE(LanguageWindow(), nullptr);
      action();
    });
  }
  void Shot(uint64_t ms, const std::string& name) {
    // The name is captured by value, since the picture is taken long after this call has returned.
    At(ms, [name] { EXPECT_FALSE(qttest::SaveScreenshot(*LanguageWindow(), name).empty()); });
  }
  int Run(int dialogMode) {
    // A dialog still open after a virtual hour is a failure: it is closed.
    fake.loop.CallAt(fake.loop.Elapsed() + 3'600'000, [] {
      // This guard is queued with each run. When the dialog has ended in time there is no window
      // left, and it does nothing.
      if (LanguageWindow() == nullptr) return;
      ADD_FAILURE() << "the dialog is still open";
      LanguageWindow()->close();
    });
    // DoModal blocks until the dialog ends and runs the queued steps meanwhile, so a test must
    // queue them before calling Run. The result code is copied out because the dialog is gone once
    // Run returns.
    SelectLangLocDlg dialog(app, *job, dialogMode);
    const int endCode = dialog.DoModal();
    resultCode = dialog.resultCode;
    return endCode;
  }

  DesktopFakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  std::unique_ptr<FwLocDl> job;
  std::filesystem::path folder;
  int resultCode = -1;
};

TEST_F(LanguageDialogOnDesktopTest, FirmwarePageThenTheListsAndConfirm) {
  At(100, [] {
    platform::LanguageLocationWindow& window = *LanguageWindow();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvane Printer Update"));
    EXPECT_EQ(Text(1006), QStringLiteral("To update the firmware to the latest version, click Next. Firmware "
                                         "datecode on the printer = 20240603."));
    EXPECT_EQ(Text(1021), QStringLiteral("Click Cancel to keep the current firmware version."));
    // The two lists and their labels belong to the second page. The window has them already, but
    // they must stay hidden until Next.
    for (int id : {1010, 1011, 1016, 1017}) EXPECT_FALSE(window.Control(id)->isVisible()) << id;
    EXPECT_EQ(Button(1)->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(Button(1025)->text(), QStringLiteral("< &Back"));
    EXPECT_EQ(Button(2)->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(Button(1)->isDefault());
    EXPECT_FALSE(Button(1025)->isEnabled());
    EXPECT_TRUE(Button(2)->isVisible());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    // Cancel at the left, Back and Next at the right, in one row.
    EXPECT_LT(Button(2)->x(), Button(1025)->x());
    EXPECT_LT(Button(1025)->x(), Button(1)->x());
    EXPECT_EQ(Button(2)->y(), Button(1)->y());
  });
  Shot(110, "language-firmware-page");
  At(200, [] {
    // Accelerators work in the active window, as on a desktop.
    ActivateLanguageWindow();
    // The key goes to the native window handle, so it passes through Qt's handling of window
    // input, where accelerators are recognised.
    QTest::keyClick(LanguageWindow()->windowHandle(), Qt::Key_N, Qt::AltModifier);  // the accelerator of Next
    // An accelerator presses the button as a click would, shown down for a moment.
    EXPECT_TRUE(qttest::ProcessEventsUntil([] { return !Button(1)->isDown(); }));
  });
  At(300, [] {
    platform::LanguageLocationWindow& window = *LanguageWindow();
    for (int id : {1010, 1011, 1016, 1017}) EXPECT_TRUE(window.Control(id)->isVisible()) << id;
    EXPECT_EQ(Text(1006), QStringLiteral("The current language and location settings on the Corvane Brivora 500 "
                                         "printer are selected below."));
    EXPECT_EQ(Text(1016), QStringLiteral("Language:"));
    EXPECT_EQ(Text(1017), QStringLiteral("Location:"));
    // Sorted by display text, whatever the printer's order; "unk" is an
    // empty location and no language.
    EXPECT_EQ(Entries(1010), (QStringList{"Chinese (Simplified)", "Chinese (Traditional)", "English", "French",
                                          "German", "Swedish"}));
    // The location list opens with the empty entry, and it has four entries where the language
    // list has six, so an index in one means nothing in the other.
    EXPECT_EQ(Entries(1011), (QStringList{"", "France", "Germany", "United States"}));
    EXPECT_EQ(List(1010)->currentText(), QStringLiteral("English"));
    EXPECT_EQ(List(1011)->currentText(), QStringLiteral("United States"));
    EXPECT_TRUE(Button(1025)->isEnabled());
    // The labels stand over their lists.
    EXPECT_LT(window.Control(1016)->y(), List(1010)->y());
    EXPECT_LT(List(1010)->x() + List(1010)->width(), List(1011)->x());
  });
  Shot(310, "language-lists-page");
  // Back and then Next again: the first page must return with Back disabled, and the lists must
  // work as before for the choice that follows.
  At(400, [] { QTest::mouseClick(Button(1025), Qt::LeftButton); });  // Back
  At(500, [] {
    EXPECT_FALSE(List(1010)->isVisible());
    EXPECT_FALSE(Button(1025)->isEnabled());
  });
  At(600, [] { QTest::mouseClick(Button(1), Qt::LeftButton); });
  At(700, [] {
    // The lists open on the printer's present settings, English and United States, so both choices
    // are real changes.
    ChooseWithKeys(1010, QStringLiteral("Chinese (Simplified)"));
    ChooseWithKeys(1011, QStringLiteral("Germany"));
  });
  Shot(710, "language-lists-chosen");
  At(800, [] { QTest::keyClick(List(1011), Qt::Key_Return); });  // Enter presses Next

  // The steps queued above run inside this call, which returns kIdOk only because the last of them
  // presses Next on the lists page.
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareOlder), SelectLangLocDlg::kIdOk);
  EXPECT_EQ(LanguageWindow(), nullptr);
  // The log shows the values behind the displayed texts: "Chinese (Simplified)" is logged as zs
  // and "Germany" as germany.
  EXPECT_THAT(fake.LogLines(), Contains("FwLocDl -SetLanguageAndCountrySelected language [zs] country [germany]"));
}

TEST_F(LanguageDialogOnDesktopTest, SettingsOnlyHasNeitherBackNorCancelAndEscapeEnds) {
  At(100, [] {
    EXPECT_FALSE(Button(1025)->isVisible());
    EXPECT_FALSE(Button(2)->isVisible());
    EXPECT_TRUE(List(1010)->isVisible());
    // Next keeps its place at the right.
    EXPECT_GT(Button(1)->x(), LanguageWindow()->width() / 2);
  });
  Shot(110, "language-settings-only");
  At(200, [] { QTest::keyClick(LanguageWindow(), Qt::Key_Escape); });
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdCancel);
  // Escape must not store a choice, although the lists were on screen with entries selected.
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("SetLanguageAndCountrySelected language"))));
}

TEST_F(LanguageDialogOnDesktopTest, CloseBoxAndCancelEnd) {
  At(100, [] { LanguageWindow()->close(); });
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareEqual), SelectLangLocDlg::kIdCancel);
  // The second dialog runs on the same virtual clock, so its step is timed from the time already
  // elapsed. A plain 100 would not be after the start of this run.
  At(fake.loop.Elapsed() + 100, [] {
    ActivateLanguageWindow();
    QTest::keyClick(LanguageWindow()->windowHandle(), Qt::Key_C, Qt::AltModifier);
    // The accelerator holds the button down for a moment and the click comes with its release, so
    // events are handled until it is up again.
    EXPECT_TRUE(qttest::ProcessEventsUntil([] { return !Button(2)->isDown(); }));
  });
  EXPECT_EQ(Run(SelectLangLocDlg::kFirmwareNewer), SelectLangLocDlg::kIdCancel);
}

TEST_F(LanguageDialogOnDesktopTest, HelpKeyShowsTheVersionsAndTheDialogStays) {
  QString help;
  At(100, [] {
    ActivateLanguageWindow();
    QTest::keyClick(LanguageWindow(), Qt::Key_F1);
  });
  // The box opened by F1 is modal and waits for an answer. This step is queued on the same loop,
  // so it runs while the box is open and closes it with Return.
  fake.loop.CallAt(200, [&] {
    auto* box = qobject_cast<QMessageBox*>(qttest::ActiveModalBox());
    ASSERT_NE(box, nullptr);
    help = box->text();
    EXPECT_FALSE(qttest::SaveScreenshot(*box, "language-help-box").empty());
    QTest::keyClick(box, Qt::Key_Return);
  });
  // At requires a visible dialog, so this step also proves that closing the help box left the
  // dialog open.
  At(300, [] { QTest::keyClick(LanguageWindow(), Qt::Key_Escape); });
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdCancel);
  EXPECT_TRUE(help.startsWith(QStringLiteral("Version 0.1.0.15\n\nPrinter FW version 20240603\nUpdate bundle FW "
                                             "version 20100101")))
      << help.toStdString();
}

TEST_F(LanguageDialogOnDesktopTest, TimerBringsTheDialogBackInFront) {
  // The covering window belongs to the test function and so exists until after Run. It is shown
  // only once the dialog is up.
  QWidget cover;
  bool coveredFirst = false;
  At(500, [&] {
    cover.setWindowTitle(QStringLiteral("Another window"));
    cover.resize(LanguageWindow()->size());
    cover.show();
    cover.raise();
    cover.activateWindow();
    // Whether the other window really became active is kept and checked at the end. Otherwise the
    // test could pass without the dialog ever having lost its place.
    coveredFirst = qttest::ProcessEventsUntil([&] { return cover.isActiveWindow(); });
  });
  At(1800, [] {
    // Nothing in the test activates the dialog between the two steps, so it can only be back in
    // front through its own doing.
    EXPECT_TRUE(qttest::ProcessEventsUntil([] { return LanguageWindow()->isActiveWindow(); }));
    QTest::keyClick(LanguageWindow(), Qt::Key_Escape);
  });
  EXPECT_EQ(Run(SelectLangLocDlg::kSettingsOnly), SelectLangLocDlg::kIdCancel);
  EXPECT_TRUE(coveredFirst);
}

// The lists alone: entries in the order of the user's language.
TEST(LanguageLocationViewTest, ListsSortInTheGivenLanguagesOrder) {
  // The same three names are added to both views, so a different result can come only from the
  // locale given to the comparison.
  struct Case {
    const char* locale;
    QStringList order;
  };
  // In Swedish Ö is a letter of its own after Z, so Österreich comes last. In German it sorts with
  // O, which puts it between Oman and Zambia.
  for (const Case& test : {Case{"sv_SE", {"Oman", "Zambia", "Österreich"}},
                           Case{"de_DE", {"Oman", "Österreich", "Zambia"}}}) {
    platform::VirtualMessageLoop loop;
    platform::QtLanguageLocationView view(1, loop, {}, platform::LocaleAwareLess(test.locale));
    // AddDropDownEntry returns the index of the new entry, or -1 when the id is not that of a
    // list. The names are added out of order in both languages, so the view has to sort them.
    for (const char* text : {"Zambia", "Österreich", "Oman"}) EXPECT_GE(view.AddDropDownEntry(1011, text), 0);
    QStringList entries;
    for (int index = 0; index < view.DropDownEntryCount(1011); ++index) {
      entries << QString::fromStdString(view.DropDownEntryText(1011, index));
    }
    EXPECT_EQ(entries, test.order) << test.locale;
    EXPECT_EQ(view.AddDropDownEntry(4242, "nowhere"), -1);
    // Only indexes 0 to 2 exist. Selecting 7 leaves nothing selected, reported as -1, and asking
    // for the text at 3, one past the last entry, gives an empty string.
    view.SelectDropDownEntry(1011, 7);
    EXPECT_EQ(view.SelectedDropDownEntry(1011), -1);
    EXPECT_EQ(view.DropDownEntryText(1011, 3), "");
  }
}

}  // namespace
