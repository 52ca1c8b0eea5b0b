// The printer selection on the console, driven as a person at a terminal
// drives it: select-printer on a pseudo-terminal, with a private CUPS whose
// queues are the printers of the driver, the printer simulator behind one of
// them over the network and over the USB stand-in, and a queue at an address
// where nothing answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Installation.h"
#include "PtyProgram.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs select-printer as a separate process and judges it by its screen, its output streams and
// its log. Run() describes the process; a test hands that to PtyProgram, to type at a terminal, or
// to RunProgram, where no one can answer. On a terminal each step waits for the text it answers
// before typing, so keys do not arrive ahead of their question. Result 0 means a printer was
// chosen, result 99 Cancel.
constexpr char kDriver[] = "Corvane Brivora 500 PCL";

class SelectionOnTheConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installation's queue "Brivora" prints to the simulator with the driver.
    ASSERT_EQ(installation.Problem(), "");
    // Listed in this order: the simulator, an address where nothing answers,
    // the simulator's USB stand-in; and a printer of another driver.
    ASSERT_TRUE(installation.Cups().AddRawQueue("Brivora-Gone", "socket://127.0.0.9:9100", kDriver));
    ASSERT_TRUE(installation.Cups().AddRawQueue("Brivora-USB", "usb://Corvane/Brivora%20500?serial=CN4B71209K",
                                                kDriver));
    // Must stay off the list of three; the last test searches for its driver to get a lone printer
    // that is silent.
    ASSERT_TRUE(installation.Cups().AddRawQueue("Other", "socket://127.0.0.3:9100", "Corvane Other PCL"));
    installation.AddBuiltFile("select-printer", "select-printer");
    installation.AddBuiltFile("usb-sim/libcorvanepccompio.so", "libcorvanepccompio.so");
  }

  // Only describes the process and starts nothing. Each call returns a fresh value that a test may
  // alter, as the last one does with the arguments.
  ProgramRun Run() {
    ProgramRun run;
    run.program = (installation.ProgramFolder() / "select-printer").string();
    run.arguments = {kDriver};
    run.workingDirectory = installation.ProgramFolder().string();
    // TMPDIR puts the log into the installation's folder, where Log() looks for it, and
    // CUPS_SERVER leads to the private scheduler instead of the machine's own.
    run.environment = {{"TMPDIR", (installation.Folder() / "tmp").string()},
                       {"CORVANE_REGISTRY_FILE", (installation.Folder() / "registry.reg").string()},
                       {"CUPS_SERVER", installation.Cups().Socket()},
                       {"CORVANE_USB_SIMULATOR", "127.0.0.2:9101"},
                       {"DOWNLOADER_UI", "console"},
                       {"SDI_DISCOVERY_TIMEOUT_MS", "300"}};
    // Inherited from the shell that runs the tests, these could make the outcome depend on its
    // desktop session or proxy.
    run.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "DOWNLOADER_DEBUG_OUTPUT", "http_proxy", "HTTP_PROXY"};
    return run;
  }
  std::string Log() const {
    return ReadUtf16LeFile((installation.Folder() / "tmp" / "select-printer.log").string());
  }

  Installation installation;
};

constexpr char kPrompt[] = "Printer number and Enter for Next >";

TEST_F(SelectionOnTheConsoleTest, APersonChoosesAPrinterThatAnswers) {
  PtyProgram terminal(Run());
  ASSERT_EQ(terminal.Problem(), "");
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen();
  // Copied before the first key is typed, so the checks below see only the first page. The name
  // column is as wide as the longest name plus two blanks: Brivora-Gone has 12 characters, which
  // makes 14, so Brivora with its 7 is followed by 7 blanks.
  const std::string list = terminal.Screen();
  EXPECT_THAT(list, HasSubstr("[Corvane Printer Update]\r\n  Select a printer.\r\n"));
  EXPECT_THAT(list, HasSubstr("     Device        USB Port/IP Address\r\n"));
  EXPECT_THAT(list, HasSubstr("  1  Brivora       127.0.0.2\r\n"));
  EXPECT_THAT(list, HasSubstr("  2  Brivora-Gone  127.0.0.9\r\n"));
  EXPECT_THAT(list, HasSubstr("  3  Brivora-USB   USB000\r\n"));
  EXPECT_THAT(list, Not(HasSubstr("Other")));

  // Enter with no printer chosen, then a number that is not on the list.
  terminal.Type("\n");
  // The (warning) in the title tells the box from the page, which also says "Select a printer."
  ASSERT_TRUE(terminal.WaitFor("[Corvane Printer Update] (warning)\r\n  Select a printer.")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("(press Enter)"));
  terminal.Type("\n");
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen();
  terminal.Type("7\n");
  // A wrong number brings one line and the prompt again, with no box to close, so no Enter is
  // typed here.
  ASSERT_TRUE(terminal.WaitFor("\"7\" is not a printer of the list (1 to 3).")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor(kPrompt));

  // A printer that does not answer: its message, and the question again.
  terminal.Type("2\n");
  ASSERT_TRUE(terminal.WaitFor("Checking the printer...")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("Unable to find the printer on the network.")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("(press Enter)"));
  terminal.Type("\n");
  // The failed choice stays selected: Enter alone, which brought the warning at the start, would
  // now mean printer 2.
  ASSERT_TRUE(terminal.WaitFor("(Enter alone: printer 2)")) << terminal.Screen();

  // Help, then the printer that answers.
  terminal.Type("?\n");
  ASSERT_TRUE(terminal.WaitFor("Version 0.1.0.15")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("(press Enter)"));
  terminal.Type("\n");
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen();
  terminal.Type("1\n");
  ASSERT_TRUE(terminal.WaitFor("result 0")) << terminal.Screen();
  EXPECT_EQ(terminal.WaitForExit(), 0);
  // The lines end in \r\n because the terminal adds the \r; without a terminal the same output has
  // a plain \n. ioType is 1 for this network printer and 0 for the USB one.
  EXPECT_THAT(terminal.Screen(), HasSubstr("printerName [Brivora]\r\nport [127.0.0.2]\r\nioType 1\r\n"
                                           "ipAddress [127.0.0.2]"));
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("Downloader- GetSelectedPrinterData - 3 device(s) found. Show selection dialog."));
  EXPECT_THAT(log, HasSubstr("Downloader- GetSelectedPrinterData: Device selected: [Brivora]"));
}

TEST_F(SelectionOnTheConsoleTest, TheUsbPrinterIsReachedThroughTheChannelLibrary) {
  PtyProgram terminal(Run());
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen() << terminal.Problem();
  terminal.Type("3\n");
  ASSERT_TRUE(terminal.WaitFor("result 0")) << terminal.Screen();
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_THAT(terminal.Screen(), HasSubstr("printerName [Brivora-USB]\r\nport [USB000]\r\nioType 0\r\n"
                                           "ipAddress [USB000]\r\nmacAddress [USB]"));
}

TEST_F(SelectionOnTheConsoleTest, CancelWithCOrTheEndOfInput) {
  // \x04 is Ctrl-D, which a terminal in line mode turns into end of input when the line is empty.
  // Each key gets a program of its own, as Cancel ends the run.
  for (const std::string keys : {"c\n", "\x04"}) {
    PtyProgram terminal(Run());
    ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen() << terminal.Problem();
    terminal.Type(keys);
    ASSERT_TRUE(terminal.WaitFor("result 99")) << terminal.Screen();
    // Cancel is a regular ending: the exit status is 0 as after a choice, and the printed result
    // carries the difference.
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  EXPECT_THAT(Log(), HasSubstr("Downloader- GetSelectedPrinterData - the user pressed Cancel on the Select Device "
                               "dialog."));
}

TEST_F(SelectionOnTheConsoleTest, CtrlDThatClosesAMessageBoxDoesNotAlsoCancelTheSelection) {
  PtyProgram terminal(Run());
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen() << terminal.Problem();
  terminal.Type("?\n");
  ASSERT_TRUE(terminal.WaitFor("Version 0.1.0.15")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitFor("(press Enter)"));
  terminal.Type("\x04");  // answers the box, and only the box
  ASSERT_TRUE(terminal.WaitFor(kPrompt)) << terminal.Screen();
  // Gives an end of input that was wrongly passed on two seconds to end the program; the prompt
  // alone does not prove that the selection is still waiting.
  EXPECT_FALSE(terminal.WaitForExit(std::chrono::seconds(2))) << terminal.Screen();
  terminal.Type("1\n");
  ASSERT_TRUE(terminal.WaitFor("result 0")) << terminal.Screen();
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(SelectionOnTheConsoleTest, WithoutATerminalSeveralPrintersMeanCancel) {
  const ProgramResult result = RunProgram(Run());
  ASSERT_TRUE(result.exited);
  EXPECT_THAT(result.output, HasSubstr("result 99"));
  EXPECT_THAT(result.errors, HasSubstr("No terminal to choose among 3 printers: Cancel."));
  EXPECT_THAT(Log(), HasSubstr("DeviceSelectionDlg- no one can answer the dialog here: Cancel implied with 3 "
                               "printer(s) listed"));
}

TEST_F(SelectionOnTheConsoleTest, WithoutATerminalTheOnlyPrinterIsChosen) {
  ASSERT_TRUE(installation.Cups().AddRawQueue("Other-Here", "socket://127.0.0.2:9100", "Corvane Other 2"));
  ProgramRun run = Run();
  run.arguments = {"Corvane Other 2"};
  const ProgramResult result = RunProgram(run);
  ASSERT_TRUE(result.exited);
  EXPECT_THAT(result.errors, HasSubstr("No terminal to answer: printer 1, Other-Here, is chosen."));
  EXPECT_THAT(result.output, HasSubstr("result 0\nprinterName [Other-Here]"));
  EXPECT_THAT(Log(), HasSubstr("DeviceSelectionDlg- no one can answer the dialog here: OK implied with 1 printer(s) "
                               "listed"));

  // The only printer of this driver does not answer: its message, then Cancel.
  run.arguments = {"Corvane Other PCL"};
  // The implied OK would fail the same way again with a single silent printer, so the program
  // gives up, with the same result 99 as a user's Cancel.
  const ProgramResult silent = RunProgram(run);
  EXPECT_THAT(silent.errors, HasSubstr("Unable to find the printer on the network."));
  EXPECT_THAT(silent.errors, HasSubstr("No terminal to choose another printer: Cancel."));
  EXPECT_THAT(silent.output, HasSubstr("result 99"));
}

}  // namespace
