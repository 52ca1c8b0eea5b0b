// The desktop windows in the languages of the built resource libraries: the
// program's start-up loads the library of the user's language from beside
// the program (here, the build's own), and the progress window, the printer
// selection, the language and location dialog and a message box show its
// texts. Every text must fit its control, and an Arabic window is mirrored.
// Screenshots: <lang>-progress, <lang>-selection, <lang>-language-firmware,
// <lang>-language-lists, <lang>-message-box.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "QtTestSupport.h"
#include "app/CDownloaderApp.h"
#include "app/DownloaderTool.h"
#include "discovery/CDeviceSelection.h"
#include "jobs/autofwdl/CAutoFwDlDlg.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer/LanguageDialogPrinter.h"

namespace {

// Runs the same window tests once for each row of a language table. The fixture sets the user's
// language and starts the application, which then loads the matching library; a test opens one
// window and blocks in it until an action scheduled beforehand closes it. On the way, At finds the
// visible window, checks its direction and that its texts fit, saves a picture and only then acts.
// Message boxes take a separate path, because TopWindow passes over them.
struct Language {
  const char* name;
  uint16_t id;
  const char* catalogueTitle;  // text 253 in the language
  bool rightToLeft;
};

// An empty title means that no exact wording is checked for that language, only that its title
// differs from the English one.
const Language kLanguages[] = {
    {"de", 0x0407, "Corvane-Druckeraktualisierung", false},
    {"ar", 0x0401, "", true},
    {"ja", 0x0411, "", false},
};

// The fake platform with the desktop UI and the real library loader.
struct TranslatedDesktopPlatform : FakePlatform {
  TranslatedDesktopPlatform() {
    services.ui = &desktop;
    services.libraries = &realLibraries;
    // The start-up looks for the resource libraries beside this path, so it must point into the
    // build's output folder for the real loader to find them.
    system.executablePath = std::string(BUILD_BIN_DIR) + "/downloader";
  }
  platform::QtUi desktop{loop};
  platform::DlopenLibraryLoader realLibraries;
};

// Reports success at once, so the progress dialog can run to its end without a printer.
class CountingJob : public DownloaderTool {
 public:
  bool start(std::string) override { return true; }
  int download() override { return 0; }
};

// The visible top-level window, other than a message box.
QWidget* TopWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Widgets without an object name are passed over, so that only a window that was given a name
    // is measured.
    if (widget->isVisible() && widget->isWindow() && qobject_cast<QMessageBox*>(widget) == nullptr &&
        !widget->objectName().isEmpty()) {
      return widget;
    }
  }
  return nullptr;
}

// The texts of the window that do not fit their controls.
std::vector<std::string> Clipped(QWidget& window) {
  std::vector<std::string> clipped;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    // A wrapped label may take as many lines as it likes within its width, so only the height
    // needed at that width counts. A label without wrapping must fit its size hint both ways: one
    // with a hint of 120 by 16 in a space of 100 by 16 is reported.
    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    if (label->height() < needed || (!label->wordWrap() && label->width() < label->sizeHint().width())) {
      clipped.push_back(label->objectName().toStdString() + ": " + label->text().toStdString());
    }
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    // Only the width is compared for buttons; their texts stand on one line, so a longer
    // translation shows up there.
    if (button->width() < button->sizeHint().width()) {
      clipped.push_back(button->objectName().toStdString() + ": " + button->text().toStdString());
    }
  }
  return clipped;
}

class TranslatedWindowsTest : public ::testing::TestWithParam<Language> {
 protected:
  TranslatedWindowsTest() {
    // Must come before InitInstance, which chooses the resource library by this language.
    fake.languages.user = GetParam().id;
    app.InitInstance();
  }
  ~TranslatedWindowsTest() override {
    app.ExitInstance();
    fake.desktop.SetResourceLayout({});  // the next test starts in English
  }

  // Checks and saves the window on top at a virtual time, then acts.
  void At(uint64_t ms, const std::string& screenshot, std::function<void(QWidget&)> action) {
    // The screenshot name is captured by value because At returns long before the loop calls this.
    fake.loop.CallAt(ms, [this, screenshot, action = std::move(action)] {
      // Lets Qt handle its pending events first, so that the window is measured and saved in its
      // current state.
      platform::PumpQtEvents(10);
      QWidget* window = TopWindow();
      ASSERT_NE(window, nullptr) << screenshot;
      EXPECT_EQ(window->layoutDirection(), GetParam().rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
      EXPECT_THAT(Clipped(*window), ::testing::IsEmpty()) << screenshot;
      EXPECT_FALSE(qttest::SaveScreenshot(*window, std::string(GetParam().name) + "-" + screenshot).empty());
      // Comes last, since the action may close the window that the checks above look at.
      action(*window);
    });
  }
  static void Click(QWidget& window, int id) {
    auto* button = window.findChild<QPushButton*>(QString::number(id));
    // The assertion leaves only Click, so a missing button fails the test without a null click.
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  TranslatedDesktopPlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
};

TEST_P(TranslatedWindowsTest, TheLibraryOfTheUsersLanguageIsLoaded) {
  const auto lines = fake.LogLines();
  // Only the start of the line is compared, because the rest of the library's name differs with
  // the language.
  EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("Downloader - Resource Dll loaded: [Downloader_")));
  if (*GetParam().catalogueTitle != '\0') {
    EXPECT_EQ(app.LoadText(253), GetParam().catalogueTitle);
  }
  // Holds for every row, including those without a title to compare: the English text here would
  // mean that no translation is in use.
  EXPECT_NE(app.LoadText(253), "Corvane Printer Update");
}

TEST_P(TranslatedWindowsTest, ProgressWindow) {
  CountingJob job;
  PrinterConnection printer;
  printer.ioType = IO_NETWORK;
  printer.ipAddress = "10.0.0.5";
  // The dialog below runs for 30 s, so at 35 s the button is enabled and its click ends the dialog
  // with kClosed.
  At(35000, "progress", [](QWidget& window) { Click(window, 1); });
  CAutoFwDlDlg dialog(app, &job);
  dialog.setParameters(6, 30, 0, "Corvane Brivora 500 series", printer);
  EXPECT_EQ(dialog.DoModal(), CAutoFwDlDlg::kClosed);
}

TEST_P(TranslatedWindowsTest, PrinterSelection) {
  const std::pair<const char*, const char*> printers[] = {{"Brivora", "192.0.2.7"}, {"Brivora USB", "USB001"}};
  for (const auto& [name, address] : printers) {
    // Takes the next free slot and raises the count in one step, so the list and its count stay in
    // agreement.
    InstalledDevice& device = app.installedDevices[app.installedDeviceCount++];
    device.friendlyName = name;
    device.ipAddress = address;
  }
  At(1000, "selection", [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  CDeviceSelection selection(app);
  selection.DoModal();
}

TEST_P(TranslatedWindowsTest, LanguageAndLocationDialog) {
  FwLocDl job(app);
  // Prepares the job before the dialog is built on it.
  SetUpLanguageDialogPrinter(job);
  // Next leads from the firmware page to the lists, so one run checks and saves both states of the
  // dialog: the first at 1 s, the second at 2 s, before Cancel ends it.
  At(1000, "language-firmware", [](QWidget& window) { Click(window, SelectLangLocDlg::kNextButton); });
  At(2000, "language-lists", [](QWidget& window) { Click(window, SelectLangLocDlg::kCancelButton); });
  SelectLangLocDlg dialog(app, job, SelectLangLocDlg::kFirmwareOlder);
  EXPECT_EQ(dialog.DoModal(), SelectLangLocDlg::kIdCancel);
}

TEST_P(TranslatedWindowsTest, MessageBox) {
  // Scheduled directly on the loop, as At would not find a message box. The direction is checked
  // here as well, but not whether the texts fit.
  fake.loop.CallAt(1000, [this] {
    auto* box = qobject_cast<QMessageBox*>(qttest::ActiveModalBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->layoutDirection(), GetParam().rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_FALSE(qttest::SaveScreenshot(*box, std::string(GetParam().name) + "-message-box").empty());
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
  });
  app.ShowMessageBox(app.LoadText(129), app.LoadText(253));
}

// The language's short name becomes the ending of the test's name, as in ProgressWindow/de, so a
// failure shows its language.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindowsTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
