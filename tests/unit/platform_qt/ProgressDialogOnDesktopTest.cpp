// The real firmware progress dialog on the desktop UI: its logic on the
// virtual clock, its window on Qt's offscreen platform. The "user" acts at
// virtual times through Qt's own input (keys, clicks, the session manager),
// and every state is saved as a screenshot.
#include <gmock/gmock.h>

#include "tests/support/printer/PrinterDocumentTexts.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>
#include <QTest>
#include <QWindow>

#include "QtTestSupport.h"
#include "app/CDownloaderApp.h"
#include "app/DownloaderTool.h"
#include "app/TextNumbers.h"
#include "jobs/autofwdl/CAutoFwDlDlg.h"
#include "platform/qt/FirmwareProgressWindow.h"
#include "platform/qt/QtUi.h"
#include "tests/support/platform/FakePlatform.h"

namespace {

using ::testing::Contains;

// The fake platform with the desktop UI in place of the scripted one.
struct DesktopFakePlatform : FakePlatform {
  // Both the inherited loop and desktop are constructed before this body runs, so services.ui
  // points at a finished object.
  DesktopFakePlatform() { services.ui = &desktop; }
  platform::QtUi desktop{loop};
};

// Succeeds at once, so the dialog's course depends only on its timers and the printer's answers.
// The counter tells a test whether the dialog got as far as the download.
class CountingJob : public DownloaderTool {
 public:
  bool start(std::string) override { return true; }
  // A download that succeeds, counted.
  int download() override {
    ++downloads;
    return 0;
  }
  int downloads = 0;
};


// Searches Qt's top-level widgets anew on each call, because every DoModal brings its own window.
// Hidden windows do not count; without a visible one the result is null, which a test uses to
// check that the dialog is gone.
platform::FirmwareProgressWindow* ProgressWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<platform::FirmwareProgressWindow*>(widget); window && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

// Looks a control up by its object name, which is the control's number in decimal: 1001 is found
// as "1001". The result is null when no window is open, or when the control is missing or not of
// the asked type.
template <class Widget = QWidget>
Widget* Control(int id) {
  platform::FirmwareProgressWindow* window = ProgressWindow();
  return window != nullptr ? window->findChild<Widget*>(QString::number(id)) : nullptr;
}

// A missing label gives an empty string, so a text check fails instead of dereferencing null.
QString ControlText(int id) {
  auto* label = Control<QLabel>(id);
  return label != nullptr ? label->text() : QString();
}

// Starts the application for each test and shuts it down in the destructor's body, while app and
// fake still exist. The order of the members matters: app is built on fake.services, so fake must
// be declared before it.
class ProgressDialogOnDesktopTest : public ::testing::Test {
 protected:
  ProgressDialogOnDesktopTest() {
    printer.ioType = IO_NETWORK;
    printer.ipAddress = "10.0.0.5";
    app.InitInstance();
  }
  ~ProgressDialogOnDesktopTest() override { app.ExitInstance(); }

  // Blocks until the dialog has ended, so every At and PressAt of a test must be called before it.
  // The result is the dialog's own end code, kEscaped or kClosed in these tests.
  int Run(int mode, int programmingSeconds, int calibrationSeconds = 0) {
    // The window comes up active, as a new window on a desktop does.
    fake.loop.CallAt(100, [] {
      // An ASSERT leaves only this lambda: it prevents the dereference below and marks the test as
      // failed, but the dialog keeps running.
      ASSERT_NE(ProgressWindow(), nullptr);
      ProgressWindow()->activateWindow();
      ASSERT_TRUE(qttest::ProcessEventsUntil([] { return ProgressWindow()->isActiveWindow(); }));
    });
    CAutoFwDlDlg dialog(app, &job);
    dialog.setParameters(mode, programmingSeconds, calibrationSeconds, "Corvane Brivora 500 series", printer);
    return dialog.DoModal();
  }
  // The "user" acts at a virtual time; Qt's events are handled first.
  void At(uint64_t ms, std::function<void()> action) {
    // The action is kept in the loop until its time comes. It may refer to a test's local
    // variables, since they live on until Run has returned.
    fake.loop.CallAt(ms, [action = std::move(action)] {
      qttest::ProcessEventsUntil([] { return true; });
      action();
    });
  }
  void PressAt(uint64_t ms, Qt::Key key) {
    At(ms, [key] { QTest::keyClick(ProgressWindow(), key); });
  }
  std::string Catalogue(int number) const { return app.LoadText(number); }

  DesktopFakePlatform fake;
  CDownloaderApp app{fake.services, {"downloader"}};
  CountingJob job;
  PrinterConnection printer;
};

TEST_F(ProgressDialogOnDesktopTest, RunningInEachDisplayMode) {
  // How the texts of 1001 and 1003 begin in each mode.
  const char* const what[] = {"The firmware", "Your printer's language", "Your printer's language",
                              "Your printer's language", "Your printer is now", "Your printer is now"};
  for (int mode = 1; mode <= 6; ++mode) {
    // The virtual clock is not set back between the six dialogs, so the times of each round are
    // counted from here.
    const uint64_t start = fake.loop.Elapsed();
    At(start + 30500, [&, mode] {
      EXPECT_TRUE(ControlText(1001).startsWith(QString::fromUtf8(what[mode - 1]))) << mode;
      EXPECT_EQ(mode == 3, ControlText(1001).contains(QStringLiteral("latest firmware"))) << mode;
      EXPECT_TRUE(ControlText(1003).startsWith(mode == 4 || mode == 5 ? QStringLiteral("After the update")
                                                                        : QStringLiteral("You will see")))
          << mode;
      EXPECT_TRUE(Control(1002)->font().bold());
      // 90 seconds of programming make one and a half minutes, which the text must give as 2, not
      // cut down to 1.
      EXPECT_EQ(ControlText(1004), QStringLiteral("This operation normally takes about 2 minute(s)."));
      EXPECT_FALSE(Control(1005)->isVisible());
      EXPECT_FALSE(Control(1)->isEnabled());
      // The bar is expected ahead of the clock: 31000 at 30500 ms here, just as 16000 at 15500 ms
      // while calibrating and 10000 at 9500 ms under the help box.
      EXPECT_EQ(Control<QProgressBar>(1000)->value(), 31000);
      EXPECT_EQ(ProgressWindow()->windowTitle(), QStringLiteral("Corvane Printer Update"));
      EXPECT_FALSE(qttest::SaveScreenshot(*ProgressWindow(), "progress-mode-" + std::to_string(mode) + "-running")
                       .empty());
    });
    PressAt(start + 31000, Qt::Key_Escape);
    EXPECT_EQ(Run(mode, 90), CAutoFwDlDlg::kEscaped) << mode;
    // A window left visible could be taken for the next mode's window by ProgressWindow().
    EXPECT_EQ(ProgressWindow(), nullptr);
  }
}

TEST_F(ProgressDialogOnDesktopTest, CalibratingBeforeTheDownload) {
  // The answers are queued before the dialog starts, so that its status requests find a printer
  // that is still calibrating and the download is held back.
  for (int i = 0; i < 10; ++i) fake.http.AnswerOk(StatusDocument("calibrating"));
  At(15500, [&] {
    EXPECT_EQ(job.downloads, 0);
    // The range covers both phases in milliseconds: 30 s of programming and 60 s of calibration
    // give 90000.
    EXPECT_EQ(Control<QProgressBar>(1000)->maximum(), 90000);
    EXPECT_EQ(Control<QProgressBar>(1000)->value(), 16000);
    qttest::SaveScreenshot(*ProgressWindow(), "progress-calibrating");
  });
  PressAt(16000, Qt::Key_Escape);
  EXPECT_EQ(Run(2, 30, 60), CAutoFwDlDlg::kEscaped);
  EXPECT_EQ(job.downloads, 0);
}

TEST_F(ProgressDialogOnDesktopTest, CompleteThenClose) {
  // Five seconds after the 30 s of programming have run out, the dialog must have changed to its
  // final state: the running texts greyed, the closing text shown and the button usable.
  At(35000, [&] {
    for (int id : {1001, 1002, 1003, 1004}) EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_TRUE(Control(1005)->isVisible());
    EXPECT_EQ(ControlText(1005).toStdString(), Catalogue(text::kThankYou));
    EXPECT_TRUE(Control(1)->isEnabled());
    EXPECT_TRUE(Control(1)->hasFocus());
    auto* bar = Control<QProgressBar>(1000);
    // Compared with its own maximum, so the check holds whatever range the dialog has set.
    EXPECT_EQ(bar->value(), bar->maximum());
    qttest::SaveScreenshot(*ProgressWindow(), "progress-complete");
    QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton);
  });
  // The click on the button must end in kClosed, unlike Escape, and the log line shows that it
  // went through OnOK.
  EXPECT_EQ(Run(1, 30), CAutoFwDlDlg::kClosed);
  EXPECT_EQ(job.downloads, 1);
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlg::OnOK()"));
}

TEST_F(ProgressDialogOnDesktopTest, NoCloseBoxButAWindowManagerCloseIsEscape) {
  Qt::WindowFlags flags;
  At(3000, [&] {
    // Copied while the window is open, because ProgressWindow() finds nothing once Run has
    // returned.
    flags = ProgressWindow()->windowHandle()->flags();
    ProgressWindow()->close();  // as a window manager may do without a close box
  });
  EXPECT_EQ(Run(1, 30), CAutoFwDlDlg::kEscaped);
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
}

TEST_F(ProgressDialogOnDesktopTest, HelpBoxWhileTheBarRuns) {
  int barUnderTheBox = 0;
  QString helpText, helpCaption;
  PressAt(5000, Qt::Key_F1);
  // The box has been open for 4.5 s by now. A timer halted by the box would have left the bar near
  // 5000; the 10000 expected below shows that it kept counting.
  At(9500, [&] {
    auto* box = qobject_cast<QMessageBox*>(qttest::ActiveModalBox());
    ASSERT_NE(box, nullptr);
    helpText = box->text();
    helpCaption = box->windowTitle();
    barUnderTheBox = Control<QProgressBar>(1000)->value();
    qttest::SaveScreenshot(*box, "progress-help-box");
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Sent after Return has closed the help box, so this Escape ends the progress dialog itself.
  PressAt(10000, Qt::Key_Escape);
  EXPECT_EQ(Run(1, 60), CAutoFwDlDlg::kEscaped);
  EXPECT_EQ(helpText, QStringLiteral("Version 0.1.0.15\n\nCopyright (C) Corvane. All rights reserved."));
  EXPECT_EQ(helpCaption, QStringLiteral("Corvane Printer Update"));
  // The dialog's timer went on while the box was open.
  EXPECT_EQ(barUnderTheBox, 10000);
}

TEST_F(ProgressDialogOnDesktopTest, AboutBoxFromTheWindowMenu) {
  QString aboutTitle;
  At(3000, [] {
    QMenu* menu = ProgressWindow()->WindowMenu();
    ASSERT_NE(menu, nullptr);
    // Menu entries, like controls, carry their number as object name. The ampersand in the text
    // checked below marks the shortcut letter.
    QAction* about = menu->findChild<QAction*>(QStringLiteral("16"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("&About Downloader..."));
    ProgressWindow()->findChild<QWidget*>(QStringLiteral("windowMenuButton"))->setFocus();
    about->trigger();
  });
  At(4000, [&] {
    QWidget* box = qttest::ActiveModalBox();
    ASSERT_NE(box, nullptr);
    aboutTitle = box->windowTitle();
    qttest::SaveScreenshot(*box, "progress-about-box");
    // Closes only the About box; the progress dialog behind it goes on until the Escape at 5000
    // ms.
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
  });
  PressAt(5000, Qt::Key_Escape);
  EXPECT_EQ(Run(1, 60), CAutoFwDlDlg::kEscaped);
  EXPECT_EQ(aboutTitle, QStringLiteral("About Downloader"));
}

TEST_F(ProgressDialogOnDesktopTest, TheSessionManagerIsRefusedWhileTheBarRuns) {
  bool refusedWhileRunning = false;
  At(10000, [&] {
    // What the desktop session's logout does: Qt asks the application.
    Q_EMIT qApp->commitDataRequest(*qApp->findChild<QSessionManager*>());
    // Read right after the signal and before the direct query below, so it shows the effect of
    // Qt's session request alone.
    refusedWhileRunning = app.rebootRequested;
    EXPECT_TRUE(fake.loop.BroadcastQueryEndSession() == false);
  });
  At(40000, [&] {
    // At 40 s the 30 s are over, so the same query that was refused at 10 s is now granted.
    EXPECT_TRUE(fake.loop.BroadcastQueryEndSession());
    QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton);
  });
  EXPECT_EQ(Run(1, 30), CAutoFwDlDlg::kClosed);
  EXPECT_TRUE(refusedWhileRunning);
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlg::OnQueryEndSession(), timer not expired, not ok to End Session"));
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlg::OnQueryEndSession(), timer expired, Ok to End Session"));
  // Asked to end while the bar ran: the machine is restarted at the end.
  EXPECT_EQ(fake.session.rebootRequests.size(), 1u);
}

}  // namespace
