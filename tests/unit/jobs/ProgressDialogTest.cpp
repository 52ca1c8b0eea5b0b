// The firmware progress dialog on the virtual clock, with the scripted UI.
#include "jobs/autofwdl/CAutoFwDlDlg.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/support/printer/PrinterDocumentTexts.h"

#include "DeliveryFixture.h"
#include "app/DownloaderTool.h"
#include "platform/ui/ConsoleDialogView.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using platform::Message;
using platform::MessageType;
using Failure = platform::HttpResponse::Failure;

namespace {

// A job that counts its downloads and notes the virtual time of each.
class CountingJob : public DownloaderTool {
 public:
  // The job keeps a reference to the loop, so the loop must outlive it. In the fixture below it
  // does: `fake` belongs to the base class, which is built before `job` and destroyed after it.
  explicit CountingJob(platform::VirtualMessageLoop& loop) : loop_(loop) {}
  bool start(std::string) override { return true; }
  int download() override {
    times.push_back(loop_.Elapsed());
    return 0;
  }
  std::vector<uint64_t> times;

 private:
  platform::VirtualMessageLoop& loop_;
};

// A terminal for the console dialog whose keys the test hands out: each read
// of it first runs `onRead`, so a test sees what had happened by the time the
// program waited for the user. What the dialog showed is kept in memory.
class TestTerminal : public platform::Ui {
 public:
  explicit TestTerminal(std::function<void()> onRead) : onRead_(std::move(onRead)) {
    cookie_io_functions_t io{};
    // stdio calls this through a plain C function pointer, so the lambda captures nothing and gets
    // the terminal through the cookie. `onRead_` runs before any key is handed over, so the test
    // sees the state at the moment of waiting. Once `keys_` is used up, n is 0, which stdio takes
    // as end of file.
    io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
      auto* terminal = static_cast<TestTerminal*>(cookie);
      terminal->onRead_();
      const std::size_t n = std::min(size, terminal->keys_.size());
      terminal->keys_.copy(buffer, n);
      terminal->keys_.erase(0, n);
      return static_cast<ssize_t>(n);
    };
    in_ = ::fopencookie(this, "r", io);
    // The stream stores the addresses of `shown_` and `shownSize_` and updates both on a flush or
    // close, so the object must stay where it is.
    out_ = ::open_memstream(&shown_, &shownSize_);
  }
  // The buffer of `open_memstream` belongs to the caller, and `fclose` may still write to it and
  // update `shown_`. It can therefore be freed only after the stream is closed.
  ~TestTerminal() override {
    std::fclose(in_);
    std::fclose(out_);
    std::free(shown_);
  }
  // Both streams hold pointers into this object (the cookie and the two buffer fields), so a copy
  // would share them and close them twice.
  TestTerminal(const TestTerminal&) = delete;
  TestTerminal& operator=(const TestTerminal&) = delete;

  std::string Shown() {
    // Without the flush, `shown_` and `shownSize_` could lag behind what the dialog has written.
    std::fflush(out_);
    return std::string(shown_, shownSize_);
  }

  int ShowMessageBox(const platform::MessageBoxRequest&) override { return platform::kIdOk; }
  std::unique_ptr<platform::DialogView> CreateDialog(int, platform::WindowId window,
                                                     platform::MessageLoop& loop) override {
    return std::make_unique<platform::ConsoleDialogView>(window, loop, out_, in_, true);
  }

 private:
  std::function<void()> onRead_;
  // A single Enter: the first read gets the newline, and later ones get end of file.
  std::string keys_ = "\n";
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  char* shown_ = nullptr;
  std::size_t shownSize_ = 0;
};

class ProgressDialogTest : public DeliveryFixture {
 protected:
  ProgressDialogTest() : job(fake.loop) {
    printer.ioType = IO_NETWORK;
    printer.ipAddress = "10.0.0.5";
  }

  // Runs a dialog; the user presses Close (or another key) at closeAt.
  int Run(int mode, int programming, int calibration, uint64_t closeAt, unsigned command = 1) {
    // The key press is scheduled before `DoModal`, which does not return until the dialog is
    // closed. `Dialog()` is looked up inside the callback because no dialog exists yet when it is
    // registered. For Close (command 1), closeAt must lie past the end of the bar, because an
    // earlier Close is ignored; command 2 escapes at any point of the run.
    fake.loop.CallAt(closeAt, [this, command] {
      fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, command, false});
    });
    CAutoFwDlDlg dialog(app, &job);
    dialog.setParameters(mode, programming, calibration, "Corvane Brivora 500 series", printer);
    return dialog.DoModal();
  }
  // The scripted UI keeps the state after the dialog object is gone, so tests can also read it
  // once `DoModal` has returned. At least one dialog must have been created.
  const platform::ScriptedDialogState& Dialog() const { return *fake.ui.dialogs.back(); }
  // The tick (1, 2, ...) of the next dialog at which the status is read first.
  static int FirstReadingTick() {
    // The dialogs of one process share the counter, and a reading falls on the ticks where it is a
    // multiple of 8. The result is between 1 and 8: a counter of 4 gives 4, a counter of 8 gives
    // 8. It must be asked for before the dialog runs, since the dialog's own ticks move the
    // counter on.
    int tick = 1;
    while ((CAutoFwDlDlg::TickCounter() + tick) % 8 != 0) ++tick;
    return tick;
  }

  CountingJob job;
  PrinterConnection printer;
};

TEST_F(ProgressDialogTest, ProgrammingOnlyRunsOutItsTimeAndCompletes) {
  std::vector<platform::ScriptedDialogState> snapshots;
  // The state is copied halfway between two ticks. After 75 ticks of one second the bar stands at
  // 76000, one step of 1000 ahead of the clock. It thus reaches 150000 at 149 s, and the tick at
  // 150 s completes it. The logged tick is the elapsed time plus 1000000, hence 1150000.
  fake.loop.CallAt(75500, [&] { snapshots.push_back(Dialog()); });
  EXPECT_EQ(Run(1, 150, 0, 160000), CAutoFwDlDlg::kClosed);
  EXPECT_THAT(job.times, ElementsAre(0u));  // at once, during initialisation
  const platform::ScriptedDialogState& running = snapshots.at(0);
  EXPECT_EQ(running.progressLow, 1u);
  EXPECT_EQ(running.progressHigh, 150000u);
  EXPECT_EQ(running.progressPosition, 76000u);
  EXPECT_FALSE(running.IsEnabled(CAutoFwDlDlg::kCloseButton));
  EXPECT_FALSE(running.IsVisible(CAutoFwDlDlg::kClosingText));
  EXPECT_EQ(running.title, "Corvane Printer Update");
  EXPECT_EQ(running.texts.at(1001), "The firmware in your printer is now being updated. ");
  EXPECT_EQ(running.texts.at(1002),
            "While the printer is being updated, please do not touch the printer, the cable, or the PC.  Do not power "
            "cycle the printer.");
  EXPECT_TRUE(running.bold.at(1002));
  // 150 s are 2.5 minutes, and the half is rounded up to 3.
  EXPECT_EQ(running.texts.at(1004), "This operation normally takes about 3 minute(s).");
  EXPECT_EQ(running.texts.at(1), "&Close");
  EXPECT_THAT(running.menuItems, ElementsAre(std::pair<unsigned, std::string>{16, "&About Downloader..."}));

  const platform::ScriptedDialogState& done = Dialog();
  EXPECT_EQ(done.progressPosition, 150000u);
  for (int control : {1001, 1002, 1003, 1004}) EXPECT_FALSE(done.IsEnabled(control)) << control;
  EXPECT_TRUE(done.IsVisible(1005));
  EXPECT_EQ(done.texts.at(1005), "Thank you for your patience.\nEnjoy your new Corvane Brivora printer!");
  EXPECT_TRUE(done.IsEnabled(1));
  EXPECT_EQ(done.focus, 1);
  EXPECT_TRUE(done.closed);
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlg::OnInitDialog progressBar upper range 150000"));
  EXPECT_THAT(fake.LogLines(), Contains(" - AutoFwDlg::OnTimer(), progressbar complete with tick 1150000"));
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlg::OnOK()"));
}

TEST_F(ProgressDialogTest, DurationTextAndTheTwoSecondMinimum) {
  struct Case {
    int programming, calibration;
    std::string text;
    uint32_t upper;
  };
  const Case cases[] = {
      {0, 0, "This operation normally takes about 0 seconds.", 2000},
      {90, 0, "This operation normally takes about 2 minute(s).", 90000},
      {65, 0, "This operation normally takes about 1 minute(s).", 65000},
      {59, 0, "This operation normally takes about 59 seconds.", 59000},
      {30, 40, "This operation normally takes about 1 minute(s).", 70000},
      {-5, 0, "This operation normally takes about 0 seconds.", 2000},
  };
  // The total of both durations decides the text: below 60 it is given in seconds, above that in
  // minutes rounded to the nearest, so 90 gives 2 and 30 + 40 = 70 gives 1. The bar gets 1000 per
  // second but at least 2000, a minimum the text does not share: 0 and -5 both read "0 seconds".
  for (const Case& c : cases) {
    FakePlatform local;
    CDownloaderApp localApp(local.services, {"downloader"});
    localApp.InitInstance();
    CAutoFwDlDlg dialog(localApp, nullptr);
    dialog.setParameters(5, c.programming, c.calibration, "m", printer);
    // Escaping after 1 ms is enough, since the text and the range are set during initialisation,
    // well before the first tick at 1000 ms.
    local.loop.CallAt(1, [&] {
      local.loop.PostMessage(Message{MessageType::Command, local.ui.dialogs.back()->window, 2, false});
    });
    local.http.AnswerFailure(Failure::Send, 7, "refused");
    EXPECT_EQ(dialog.DoModal(), CAutoFwDlDlg::kEscaped);
    EXPECT_EQ(local.ui.dialogs.back()->texts.at(1004), c.text) << c.programming;
    EXPECT_EQ(local.ui.dialogs.back()->progressHigh, c.upper) << c.programming;
  }
}

TEST_F(ProgressDialogTest, DisplayModeTexts) {
  const std::string firmware = "The firmware in your printer is now being updated. ";
  const std::string settings = "Your printer's language and location settings are now being updated.";
  const std::string both = settings + " The latest firmware is being downloaded at the same time.";
  const std::string whole = "Your printer is now being updated. Please allow this update to occur without interruption.";
  const std::string enableClose = "You will see the printer display indicate Downloading, Erasing, Programming, and "
                                  "then the printer will restart.  At that time the Close button below will become "
                                  "enabled, and you may select it.";
  const std::string restart = "After the update is complete, the printer will restart. At that time the Close button "
                              "below will become enabled, and you may select it.";
  const std::pair<std::string, std::string> expected[] = {{firmware, enableClose}, {settings, enableClose},
                                                          {both, enableClose},     {settings, restart},
                                                          {whole, restart},        {whole, enableClose}};
  // Modes 0 and 7 lie just outside the known range of 1 to 6, whose texts stand in `expected` at
  // mode - 1. A platform of its own for every mode keeps the log lines of one dialog from being
  // counted for another.
  for (int mode = 0; mode <= 7; ++mode) {
    FakePlatform local;
    CDownloaderApp localApp(local.services, {"downloader"});
    localApp.InitInstance();
    CAutoFwDlDlg dialog(localApp, nullptr);
    dialog.setParameters(mode, 2, 0, "m", printer);
    local.loop.CallAt(10, [&] {
      local.loop.PostMessage(Message{MessageType::Command, local.ui.dialogs.back()->window, 2, false});
    });
    dialog.DoModal();
    const auto& texts = local.ui.dialogs.back()->texts;
    if (mode >= 1 && mode <= 6) {
      EXPECT_EQ(texts.at(1001), expected[mode - 1].first) << mode;
      EXPECT_EQ(texts.at(1003), expected[mode - 1].second) << mode;
    } else {
      // An unknown mode leaves the text of control 1001 unset and still opens the dialog. The
      // message is expected exactly twice for one dialog.
      EXPECT_EQ(texts.count(1001), 0u) << mode;
      const auto lines = local.LogLines();
      EXPECT_EQ(std::count(lines.begin(), lines.end(),
                           "AutoFwDlg::OnInitDialog unknown displayMode " + std::to_string(mode)),
                2);
    }
  }
}

TEST_F(ProgressDialogTest, CalibrationEndsAfterThreeProcessingReadings) {
  const int first = FirstReadingTick();
  for (int i = 0; i < 3; ++i) fake.http.AnswerOk(StatusDocument("processing"));
  EXPECT_EQ(Run(2, 30, 60, 200000), CAutoFwDlDlg::kClosed);
  // Readings at the first reading tick and every eighth after it; the third
  // "processing" ends the calibration.
  ASSERT_EQ(job.times.size(), 1u);
  // With the counter at 4 the readings come at 4, 12 and 20 s, so the download starts at 20000 ms.
  // Even with the latest first tick, 8, the third reading is at 24 s, long before the 60 s of
  // calibration run out, so the status alone ends it.
  EXPECT_EQ(job.times[0], static_cast<uint64_t>(first + 16) * 1000);
  // No status is read any more once the calibration has ended.
  EXPECT_EQ(fake.http.Requests().size(), 3u);
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlg::OnInitDialog device is calibrating."));
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlDlg - AutoFwDlg::OnTimer() - Device is no longer calibrating. "
                                        "Setting Progress Bar to position 60000"));
  // The bar jumped to the end of the calibration, then ran out its 30 s:
  // the tick after the one that reached the end completes it.
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr("progressbar complete with tick " +
                                                  std::to_string(1000000 + (first + 16) * 1000 + 31000))));
}

TEST_F(ProgressDialogTest, FirstDialogOfARunReadsAtTheFourthTick) {
  // The counter starts at 4 in a fresh run: this process may have run
  // dialogs already, so the rule is checked through the counter itself.
  EXPECT_EQ((CAutoFwDlDlg::TickCounter() + FirstReadingTick()) % 8, 0u);
  if (CAutoFwDlDlg::TickCounter() == 4) {
    EXPECT_EQ(FirstReadingTick(), 4);
  }
}

TEST_F(ProgressDialogTest, AFailedReadingStartsTheDownloadAtOnce) {
  const int first = FirstReadingTick();
  // One failure is enough, unlike "processing", which has to be read three times. The download
  // then starts at that same tick and happens once.
  fake.http.AnswerFailure(Failure::Send, 7, "refused");
  Run(2, 10, 60, 200000);
  EXPECT_THAT(job.times, ElementsAre(static_cast<uint64_t>(first) * 1000));
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlDlg - AutoFwDlg::OnTimer() - ReadXMLFile failed."));
}

TEST_F(ProgressDialogTest, APrinterThatNeverStopsCalibratingStillGetsItsDownload) {
  // More answers than the run can use, so that the calibration ends by its time and not for want
  // of a reply.
  for (int i = 0; i < 20; ++i) fake.http.AnswerOk(StatusDocument("calibrating"));
  Run(2, 10, 20, 200000);
  ASSERT_EQ(job.times.size(), 1u);
  // At the first reading at or past 19 s into the bar.
  EXPECT_GE(job.times[0], 19000u);
  EXPECT_LT(job.times[0], 27000u);
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlDlg - AutoFwDlg::OnTimer() - Device calibrationTime expired."));
}

TEST_F(ProgressDialogTest, APageWithoutAStatusReadsAsNoStatus) {
  const int first = FirstReadingTick();
  fake.http.AnswerOk(StatusDocument("calibrating"));
  fake.http.AnswerOk("<psdyn:ProductStatusDyn xmlns:psdyn=\"urn:a\"><psdyn:Status/></psdyn:ProductStatusDyn>");
  // Further "calibrating" answers stand ready, so a dialog that passed over the empty status would
  // go on waiting and start the download later than expected.
  for (int i = 0; i < 10; ++i) fake.http.AnswerOk(StatusDocument("calibrating"));
  Run(2, 10, 60, 200000);
  // The second reading has no status: the printer is no longer calibrating.
  EXPECT_THAT(job.times, ElementsAre(static_cast<uint64_t>(first + 8) * 1000));
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDlDlg - AutoFwDlg::OnTimer() - Printer status ."));
}

TEST_F(ProgressDialogTest, OnTheConsoleTheUpdateEndsBeforeEnterIsAwaited) {
  FakePlatform local;
  int reads = 0;
  // The value -1 tells "never read" apart from "none held".
  int inhibitorsAtFirstRead = -1;
  std::size_t restartsAtFirstRead = 0;
  TestTerminal terminal([&] {
    // Only the first read is noted, since that is when the program begins to wait for Enter.
    if (reads++ > 0) return;
    inhibitorsAtFirstRead = local.session.InhibitorsHeld();
    restartsAtFirstRead = local.session.rebootRequests.size();
  });
  // The terminal replaces the scripted UI before the application is built on these services, so
  // the dialog is created on it.
  local.services.ui = &terminal;
  CDownloaderApp localApp(local.services, {"downloader"});
  localApp.InitInstance();
  localApp.rebootRequested = true;
  std::string problem;
  CAutoFwDlDlg dialog(localApp, nullptr);
  dialog.setParameters(1, 5, 0, "m", printer);
  // The dialog takes over the inhibitor. By the first read it must have let go of it and asked for
  // the restart, so a user who never presses Enter holds up neither.
  dialog.HoldShutdownInhibitor(local.session.InhibitShutdown("Downloader", "update", problem));
  EXPECT_EQ(dialog.DoModal(), CAutoFwDlDlg::kClosed);
  ASSERT_GT(reads, 0);
  EXPECT_EQ(inhibitorsAtFirstRead, 0);
  EXPECT_EQ(restartsAtFirstRead, 1u);
  const std::string shown = terminal.Shown();
  // The console view indents the second line of the closing text by two spaces and shows "&Close"
  // without its marker.
  EXPECT_THAT(shown, HasSubstr("Thank you for your patience.\n  Enjoy your new Corvane Brivora printer!\n"
                               "  [ Close ] (press Enter)\n"));
  EXPECT_THAT(local.LogLines(), Contains("AutoFwDlg::OnOK()"));
}

TEST(ConsoleDialogViewTest, ButtonTextsWithoutTheirAcceleratorMarker) {
  // A single marker is dropped, a doubled one stands for a literal "&", and one at the very end,
  // with no letter to mark, is dropped as well.
  const std::pair<std::string, std::string> cases[] = {
      {"&Close", "Close"}, {"Close", "Close"}, {"Save && &Exit", "Save & Exit"}, {"End&", "End"}, {"", ""}};
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(platform::ConsoleDialogView::WithoutAccelerator(text), shown) << text;
  }
}

TEST_F(ProgressDialogTest, EscapeHelpAboutAndAnEarlyClose) {
  // Close at 2 s comes while the 60 s bar is still running and has no effect: the dialog lives on
  // until the escape at 5 s, and `OnOK` is never logged.
  fake.loop.CallAt(2000, [&] { fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, 1, false}); });
  fake.loop.CallAt(3000, [&] { fake.loop.PostMessage(Message{MessageType::Help, Dialog().window, 0, false}); });
  // 16 is the id of the "About" item in the dialog's menu. Between them, the Help message and this
  // item leave one message box and one about box.
  fake.loop.CallAt(4000, [&] { fake.loop.PostMessage(Message{MessageType::SysCommand, Dialog().window, 16, false}); });
  EXPECT_EQ(Run(1, 60, 0, 5000, 2), CAutoFwDlDlg::kEscaped);
  ASSERT_EQ(fake.ui.boxes.size(), 1u);
  EXPECT_EQ(fake.ui.boxes[0].text, "Version 0.1.0.15\r\n\r\nCopyright (C) Corvane. All rights reserved.");
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Printer Update");
  EXPECT_EQ(Dialog().aboutBoxes, 1);
  EXPECT_THAT(fake.LogLines(), testing::Not(Contains("AutoFwDlg::OnOK()")));
}

TEST_F(ProgressDialogTest, TheEndOfTheSessionIsRefusedThenTheMachineRestarts) {
  // The bar runs for 30 s, so the query at 10 s is refused and the one at 40 s is accepted. The
  // `EndSession` at 10.5 s carries false, meaning that the session stays.
  fake.loop.PostAt(10000, Message{MessageType::QueryEndSession, platform::kBroadcastWindow, 0, false});
  fake.loop.PostAt(10500, Message{MessageType::EndSession, platform::kBroadcastWindow, 0, false});
  fake.loop.PostAt(40000, Message{MessageType::QueryEndSession, platform::kBroadcastWindow, 0, false});
  std::string problem;
  auto inhibitor = fake.session.InhibitShutdown("Downloader", "update", problem);
  CAutoFwDlDlg dialog(app, &job);
  dialog.setParameters(1, 30, 0, "m", printer);
  dialog.HoldShutdownInhibitor(std::move(inhibitor));
  // Halfway through the bar the inhibitor must still be held. It is released at the end, before
  // the restart is requested, which is why that request later shows none held.
  fake.loop.CallAt(20000, [&] { EXPECT_EQ(fake.session.InhibitorsHeld(), 1); });
  fake.loop.CallAt(50000, [&] { fake.loop.PostMessage(Message{MessageType::Command, Dialog().window, 1, false}); });
  EXPECT_EQ(dialog.DoModal(), CAutoFwDlDlg::kClosed);
  EXPECT_THAT(fake.loop.QueryAnswers(), ElementsAre(false, true));
  ASSERT_EQ(fake.session.rebootRequests.size(), 1u);
  EXPECT_EQ(fake.session.rebootRequests[0].inhibitorsHeld, 0);
  // The flag of the application is not set, so the restart stems from the refused end of session,
  // which the dialog noted and carried out after the update.
  EXPECT_FALSE(app.rebootRequested);
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("AutoFwDlg::OnQueryEndSession(), timer not expired, not ok to End Session"));
  EXPECT_THAT(lines, Contains("AutoFwDlg::OnEndSession(), session is NOT ending, dialog timer is NOT expired"));
  EXPECT_THAT(lines, Contains(" - AutoFwDlg::OnTimer(), noted forwarded Reboot Request"));
  EXPECT_THAT(lines, Contains("AutoFwDlg::OnQueryEndSession(), timer expired, Ok to End Session"));
}

TEST_F(ProgressDialogTest, ARestartThatCannotBeAskedForIsLogged) {
  app.rebootRequested = true;
  fake.session.rebootFailure = "no system bus: No such file or directory";
  // The bar completes at 2 s. The failed restart is logged with its reason, and the dialog still
  // waits for Close at 10 s.
  Run(1, 2, 0, 10000);
  EXPECT_THAT(fake.LogLines(), Contains(" - AutoFwDlg::OnTimer(), the machine cannot be restarted: no system bus: No "
                                        "such file or directory"));
}

}  // namespace
