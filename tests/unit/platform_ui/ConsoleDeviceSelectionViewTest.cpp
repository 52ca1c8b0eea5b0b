// The printer selection dialog on the console without a terminal: how the
// list looks, and the answers the view implies when nobody can give one.
// (On a terminal it is driven by the end-to-end test on a pseudo-terminal.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/platform/ui/ConsoleFiles.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/ui/ConsoleDeviceSelectionView.h"
#include "platform/ui/ConsoleUi.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

namespace {

using platform::Message;
using platform::MessageType;
using ::testing::HasSubstr;

// A selection dialog is driven here with no terminal behind its input, so the view has to answer
// for the user. The fixture creates the view through ConsoleUi and fills in its texts and columns;
// each test adds rows and, where an answer is wanted, calls Show. The view prints to a temporary
// file and posts its implied button as a Command message to the virtual loop, where Next picks it
// up. Message boxes go through the same ConsoleUi, which is how a box can lead to a further answer
// while the dialog is open.
class ConsoleDeviceSelectionViewTest : public ::testing::Test {
 protected:
  ConsoleDeviceSelectionViewTest() {
    // The registered window's id is the one the implied answers must carry.
    window = loop.RegisterWindow([](const Message&) { return true; });
    view = ui.CreateDialog(platform::kDeviceSelectionDialog, window, loop);
    view->SetTitle("Corvane Printer Update");
    view->SetControlText(1, "&Next >");
    view->SetControlText(2, "&Cancel");
    view->SetControlText(1024, "Select a printer.");
    view->InsertListColumn(1022, 0, "Device", 300);
    view->InsertListColumn(1022, 1, "USB Port/IP Address", 200);
    // Width 0 keeps a column out of the printed list, yet its cells can still be read with
    // ListCellText.
    view->InsertListColumn(1022, 2, "Device ID", 0);
    view->InsertListColumn(1022, 3, "Hostname", 0);
  }
  void Rows(int count) {
    // Only three rows exist, so count must not exceed 3.
    const char* const rows[][4] = {{"Brivora", "192.0.2.7", "0012A9B3C4D5", "brivora"},
                                   {"Bürodrucker", "USB001", "USB", ""},
                                   {"Brivora Office", "", "", "office.example"}};
    for (int i = 0; i < count; ++i) view->InsertListRow(1022, i, {rows[i][0], rows[i][1], rows[i][2], rows[i][3]});
  }
  Message Next() { return loop.GetMessage(); }

  File out{std::tmpfile()};
  File in{std::tmpfile()};  // a file, not a terminal: nobody answers
  platform::VirtualMessageLoop loop;
  platform::ConsoleUi ui{out.get(), in.get()};
  platform::WindowId window = 0;
  // Declared last and so destroyed first, while the loop, the ConsoleUi and both files it was
  // created with still exist.
  std::unique_ptr<platform::DialogView> view;
};

TEST_F(ConsoleDeviceSelectionViewTest, TheListShowsTheColumnsThatHaveAWidth) {
  Rows(3);
  auto& console = dynamic_cast<platform::ConsoleDeviceSelectionView&>(*view);
  // The first column is as wide as its longest cell plus two blanks: "Brivora Office" has 14
  // characters, so the second column starts 16 after the first. A row whose remaining cells are
  // empty ends without trailing blanks.
  EXPECT_EQ(console.ListText(),
            "     Device          USB Port/IP Address\n"
            "  1  Brivora         192.0.2.7\n"
            "  2  Bürodrucker     USB001\n"
            "  3  Brivora Office\n");
  EXPECT_EQ(view->ListCellText(1022, 0, 3), "brivora");
  // Row 3 is one past the last row; it reads as an empty text.
  EXPECT_EQ(view->ListCellText(1022, 3, 0), "");
  EXPECT_TRUE(view->SelectedListRows(1022).empty());
}

// Names of wide characters take two columns each: the next column starts
// where the screen shows it, not after as many characters.
TEST_F(ConsoleDeviceSelectionViewTest, ColumnsLineUpOnTheScreenWithJapaneseNames) {
  view->InsertListRow(1022, 0, {"事務所のプリンター", "192.0.2.7", "", ""});
  view->InsertListRow(1022, 1, {"Brivora", "USB001", "", ""});
  auto& console = dynamic_cast<platform::ConsoleDeviceSelectionView&>(*view);
  // Nine wide characters fill 18 screen columns, so with the two blanks "Brivora" (7) is followed
  // by 13 blanks.
  EXPECT_EQ(console.ListText(),
            "     Device              USB Port/IP Address\n"
            "  1  事務所のプリンター  192.0.2.7\n"
            "  2  Brivora             USB001\n");
}

TEST_F(ConsoleDeviceSelectionViewTest, WithoutATerminalTheOnlyPrinterIsChosen) {
  Rows(1);
  view->Show();
  const Message implied = Next();
  EXPECT_EQ(implied.type, MessageType::Command);
  EXPECT_EQ(implied.window, window);
  // Id 1 is the Next button; the single row is also selected before the message is read, so a
  // handler finds the choice in place.
  EXPECT_EQ(implied.id, 1u);
  EXPECT_TRUE(implied.flag);
  EXPECT_EQ(view->SelectedListRows(1022), std::vector<int>{0});
  const std::string shown = Contents(out.get());
  EXPECT_THAT(shown, HasSubstr("[Corvane Printer Update]\n  Select a printer.\n     Device   USB Port/IP Address\n"));
  EXPECT_THAT(shown, HasSubstr("  No terminal to answer: printer 1, Brivora, is chosen.\n"));

  // The printer did not answer: its box, and then nobody can choose another.
  view->SetWaitCursor(true);
  // Switching the wait cursor on and off stands for a check of the chosen printer. The box that
  // follows makes the view post Cancel, not Next for the same printer again.
  view->SetWaitCursor(false);
  ui.ShowMessageBox({"Unable to find the printer on the network.", "Corvane Printer Update"});
  const Message cancel = Next();
  EXPECT_EQ(cancel.id, 2u);
  EXPECT_TRUE(cancel.flag);
  EXPECT_THAT(Contents(out.get()), HasSubstr("  Checking the printer...\n[Corvane Printer Update]\n  Unable to find the "
                                             "printer on the network.\n  No terminal to choose another printer: "
                                             "Cancel.\n"));
}

TEST_F(ConsoleDeviceSelectionViewTest, WithoutATerminalSeveralPrintersMeanCancel) {
  Rows(3);
  view->Show();
  const Message implied = Next();
  // With several rows there is no obvious choice: the answer is Cancel (id 2) and no row gets
  // selected.
  EXPECT_EQ(implied.id, 2u);
  EXPECT_TRUE(implied.flag);
  EXPECT_TRUE(view->SelectedListRows(1022).empty());
  EXPECT_THAT(Contents(out.get()), HasSubstr("  No terminal to choose among 3 printers: Cancel.\n"));
}

TEST_F(ConsoleDeviceSelectionViewTest, BoxesAfterTheDialogClosedAskNothing) {
  Rows(3);
  view->Show();
  // Takes the Cancel implied by Show off the queue, so that whatever comes next was posted after
  // the dialog closed.
  Next();
  view->Close();
  ui.ShowMessageBox({"A later message.", "Corvane Printer Update"});
  // The second box comes after the view is destroyed, so ConsoleUi must no longer reach for it.
  view.reset();
  ui.ShowMessageBox({"Another one.", "Corvane Printer Update"});
  // The Quit serves as a marker: a message posted by either box would come out ahead of it.
  loop.PostMessage(Message{MessageType::Quit});
  EXPECT_EQ(Next().type, MessageType::Quit);  // nothing else was posted
}

}  // namespace
