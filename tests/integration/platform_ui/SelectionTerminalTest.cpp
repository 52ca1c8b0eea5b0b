// The printer selection on a real terminal (a pseudo-terminal, typed at as
// a person would): "?" shows what the keys do before the dialog's own help,
// and the questions are in the language of the library's console texts.
#include <gmock/gmock.h>

#include <thread>

#include "PseudoTerminal.h"
#include "platform/ui/ConsoleUi.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class SelectionTerminalTest : public ::testing::Test {
 protected:
  // Shows the dialog with two printers while the person types `keys` once
  // the question shows; the message the answer posted.
  platform::Message Answer(const std::string& question, const std::string& keys) {
    std::unique_ptr<platform::DialogView> view = ui.CreateDialog(platform::kDeviceSelectionDialog, window, loop);
    view->SetTitle("Corvane Printer Update");
    view->SetControlText(1, "&Next >");
    view->SetControlText(2, "&Cancel");
    view->InsertListColumn(1022, 0, "Device", 300);
    view->InsertListRow(1022, 0, {"Brivora"});
    view->InsertListRow(1022, 1, {"Brivora Office"});
    bool asked = false;
    std::thread person([&] {
      asked = terminal.WaitFor(question);
      terminal.Type(asked ? keys : "\x04");
    });
    view->Show();
    person.join();
    EXPECT_TRUE(asked) << terminal.Transcript();
    return loop.GetMessage();
  }

  PseudoTerminal terminal;
  platform::VirtualMessageLoop loop;
  platform::ConsoleUi ui{terminal.Out(), terminal.In()};
  platform::WindowId window = loop.RegisterWindow([](const platform::Message&) { return true; });
};

TEST_F(SelectionTerminalTest, AQuestionMarkShowsWhatTheKeysDoThenTheDialogsHelp) {
  ASSERT_TRUE(terminal.Ok());
  const platform::Message help = Answer("? for help: ", "?\n");
  EXPECT_EQ(help.type, platform::MessageType::Help);
  ASSERT_TRUE(terminal.WaitFor("Enter alone takes the printer chosen before.")) << terminal.Transcript();
  EXPECT_THAT(terminal.Transcript(),
              HasSubstr("Type the number of a printer of the list and press Enter to choose it (Next >)."));
  EXPECT_THAT(terminal.Transcript(), HasSubstr("is Cancel."));
}

TEST_F(SelectionTerminalTest, AnEscapeTypedIsNamedNotSentBackToTheTerminal) {
  ASSERT_TRUE(terminal.Ok());
  const platform::Message chosen = Answer("? for help: ", "\x1b\n1\n");
  EXPECT_EQ(chosen.id, 1u);
  ASSERT_TRUE(terminal.WaitFor("(1 to 2).")) << terminal.Transcript();
  // The terminal's own echo shows it as ^[; the program's text says the same.
  EXPECT_THAT(terminal.Transcript(), HasSubstr("\"^[\" is not a printer of the list (1 to 2)."));
  EXPECT_THAT(terminal.Transcript(), Not(HasSubstr("\x1b")));
}

TEST_F(SelectionTerminalTest, TheQuestionsInTheLibrarysLanguage) {
  ASSERT_TRUE(terminal.Ok());
  platform::ResourceLayout german;
  german.consoleTexts = {{"select.ask", "Druckernummer und Eingabetaste für {1}, c für {2}, ? für Hilfe: "},
                         {"select.not-listed", "„{1}“ ist kein Drucker der Liste (1 bis {2})."}};
  ui.SetResourceLayout(german);
  const platform::Message chosen = Answer("? für Hilfe: ", "7\n2\n");
  EXPECT_EQ(chosen.type, platform::MessageType::Command);
  EXPECT_EQ(chosen.id, 1u);
  ASSERT_TRUE(terminal.WaitFor("(1 bis 2).")) << terminal.Transcript();
  EXPECT_THAT(terminal.Transcript(), HasSubstr("Druckernummer und Eingabetaste für Next >, c für Cancel, ? für Hilfe: "));
  EXPECT_THAT(terminal.Transcript(), HasSubstr("„7“ ist kein Drucker der Liste (1 bis 2)."));
}

}  // namespace
