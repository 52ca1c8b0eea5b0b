// The language and location dialog on a real terminal: the console rendering
// reached through a pseudo-terminal, typed at as a person would, on the
// program's real message loop.
#include <gmock/gmock.h>

#include <memory>
#include <thread>

#include "PseudoTerminal.h"
#include "app/CDownloaderApp.h"
#include "jobs/fwlocdl/FwLocDl.h"
#include "jobs/fwlocdl/SelectLangLocDlg.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/ui/ConsoleUi.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/printer/LanguageDialogPrinter.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Types at the dialog through a pseudo-terminal and checks its end code, the log lines it leaves
// and the text on the screen. A second thread plays the person, waiting for a prompt and then
// typing the answer, while the test's own thread stays in DoModal until the dialog ends. Services
// come from FakePlatform, except for the message loop and the console, which are real. The
// application is initialised and the job built in the constructor, before a dialog is opened.
class LanguageDialogTerminalTest : public ::testing::Test {
 protected:
  LanguageDialogTerminalTest() {
    app.InitInstance();
    job = std::make_unique<FwLocDl>(app);  // takes the log the start-up opened
    SetUpLanguageDialogPrinter(*job);
  }

  // Runs the dialog while the script types: each step waits for a text on
  // the screen, then types its answer. A step whose text never comes ends
  // the input, which closes the dialog as Escape does.
  struct Step {
    std::string screen;
    std::string typed;
  };
  int Run(int dialogMode, const std::vector<Step>& script) {
    // Filled by the typing thread and read only after join, so it needs no lock.
    std::vector<bool> seen;
    std::thread person([&] {
      for (const Step& step : script) {
        seen.push_back(terminal.WaitFor(step.screen));
        if (!seen.back()) {
          // Ctrl-D, which a terminal in line mode turns into the end of the input. Without it
          // DoModal would go on waiting and join would never be reached.
          terminal.Type("\x04");
          return;
        }
        terminal.Type(step.typed);
      }
    });
    SelectLangLocDlg dialog(app, *job, dialogMode);
    // Blocks this thread until the dialog ends, which is why the typing thread is started first.
    const int endCode = dialog.DoModal();
    person.join();
    EXPECT_THAT(seen, Not(Contains(false))) << terminal.Transcript();
    return endCode;
  }

  std::vector<std::string> WriteBacks() const {
    std::vector<std::string> lines;
    for (const std::string& line : fake.LogLines()) {
      // Searching backwards from position 0 can match only at the start of the line, so this is a
      // prefix test.
      if (line.rfind("FwLocDl -SetLanguageAndCountrySelected language", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  // The order of these members matters: ui takes the terminal's streams, services points at loop
  // and ui, and app takes services. Each is declared after what it uses and destroyed before it.
  PseudoTerminal terminal;
  FakePlatform fake;
  platform::SystemMessageLoop loop;
  platform::ConsoleUi ui{terminal.Out(), terminal.In()};
  // The fake platform, but the real loop and the console on the terminal.
  platform::Platform services = [this] {
    // A copy, so the fake's own services keep their loop and user interface.
    platform::Platform real = fake.services;
    real.loop = &loop;
    real.ui = &ui;
    return real;
  }();
  CDownloaderApp app{services, {"downloader"}};
  // A pointer because the job can be made only after InitInstance has run in the constructor body.
  std::unique_ptr<FwLocDl> job;
};

TEST_F(LanguageDialogTerminalTest, ChoosingALanguageAndACountry) {
  ASSERT_TRUE(terminal.Ok());
  const int endCode = Run(SelectLangLocDlg::kFirmwareEqual,
                          {{"[Enter = Next >, c = Cancel] ", "\n"},
                           {"  Language: [1-5, Enter keeps English, b = < Back, c = Cancel] ", "9\n"},
                           {"Please enter a number from 1 to 5, or press Enter.", ""},
                           {"  Language: [1-5, Enter keeps English, b = < Back, c = Cancel] ", "4\n"},
                           {"  Location: [1-4, Enter keeps United States, b = < Back, c = Cancel] ", "3\n"}});
  EXPECT_EQ(endCode, SelectLangLocDlg::kIdOk);
  EXPECT_THAT(WriteBacks(), ::testing::ElementsAre(
                                "FwLocDl -SetLanguageAndCountrySelected language [fr] country [germany]"));
  const std::string& screen = terminal.Transcript();
  EXPECT_THAT(screen, HasSubstr("[Corvane Printer Update]\n"
                                "  The firmware on the printer matches the firmware in this update bundle. Firmware "
                                "datecode = 20240603.\n"));
  // Each list right before its question, so that it is on the screen when
  // the question is asked.
  EXPECT_THAT(screen, HasSubstr("  Language:\n"
                                "      1  Chinese (Simplified)\n"
                                "      2  Chinese (Traditional)\n"
                                "     *3  English\n"
                                "      4  French\n"
                                "      5  German\n"
                                "  Language: [1-5, "));
  EXPECT_THAT(screen, HasSubstr("  Location:\n"
                                "      1  (empty)\n"
                                "      2  France\n"
                                "      3  Germany\n"
                                "     *4  United States\n"
                                "  Location: [1-4, "));
}

// A terminal wide enough lays a list out in columns; the mark of the chosen
// entry stands at its own number there, not in the gap after the cell before.
TEST_F(LanguageDialogTerminalTest, InColumnsTheMarkStandsAtTheChosenNumber) {
  ASSERT_TRUE(terminal.Ok());
  ASSERT_TRUE(terminal.Resize(100, 40));
  Run(SelectLangLocDlg::kFirmwareEqual, {{"[Enter = Next >, c = Cancel] ", "\n"},
                                         {"  Language: [1-5, Enter keeps English, b = < Back, c = Cancel] ", "c\n"}});
  EXPECT_THAT(terminal.Transcript(), ::testing::ContainsRegex("Chinese \\(Simplified\\) +\\*3  English +5  German\n"));
}

TEST_F(LanguageDialogTerminalTest, BackThenCancel) {
  ASSERT_TRUE(terminal.Ok());
  // Answering b leads back to the page with Next, where c cancels. Nothing may have been written
  // back by then.
  const int endCode = Run(SelectLangLocDlg::kFirmwareOlder,
                          {{"[Enter = Next >, c = Cancel] ", "\n"},
                           {"  Language: [1-5, Enter keeps English, b = < Back, c = Cancel] ", "b\n"},
                           {"To update the firmware to the latest version, click Next.", ""},
                           {"[Enter = Next >, c = Cancel] ", "c\n"}});
  EXPECT_EQ(endCode, SelectLangLocDlg::kIdCancel);
  EXPECT_TRUE(WriteBacks().empty());
}

TEST_F(LanguageDialogTerminalTest, SettingsOnlyKeepsValuesWithEnterAndOffersNoBackOrCancel) {
  ASSERT_TRUE(terminal.Ok());
  // This mode starts at the language question. As no cancel is offered, c counts as a wrong number
  // and is asked for again. Enter then keeps both values, and they are still written back, as en
  // and unitedStates.
  const int endCode = Run(SelectLangLocDlg::kSettingsOnly,
                          {{"  Language: [1-5, Enter keeps English] ", "c\n"},
                           {"Please enter a number from 1 to 5, or press Enter.", ""},
                           {"  Language: [1-5, Enter keeps English] ", "\n"},
                           {"  Location: [1-4, Enter keeps United States] ", "\n"}});
  EXPECT_EQ(endCode, SelectLangLocDlg::kIdOk);
  EXPECT_THAT(WriteBacks(), ::testing::ElementsAre(
                                "FwLocDl -SetLanguageAndCountrySelected language [en] country [unitedStates]"));
}

TEST_F(LanguageDialogTerminalTest, TheEndOfTheInputIsEscape) {
  ASSERT_TRUE(terminal.Ok());
  // The end of the input cancels even in the mode whose prompts offer no cancel.
  const int endCode = Run(SelectLangLocDlg::kSettingsOnly, {{"  Language: [1-5, Enter keeps English] ", "\x04"}});
  EXPECT_EQ(endCode, SelectLangLocDlg::kIdCancel);
  EXPECT_TRUE(WriteBacks().empty());
}

}  // namespace
