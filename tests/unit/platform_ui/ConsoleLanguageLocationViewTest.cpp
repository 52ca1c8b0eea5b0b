// The language and location dialog on the console when nobody can answer:
// standard input is a file, so each page implies its default button.
#include "platform/ui/ConsoleLanguageLocationView.h"

#include <gmock/gmock.h>

#include "tests/support/platform/ui/ConsoleFiles.h"

#include <cstdio>
#include <memory>

#include "platform/ui/ConsoleUi.h"
#include "tests/support/platform/loop/VirtualMessageLoop.h"

using ::testing::ElementsAre;
using platform::ConsoleLanguageLocationView;
using platform::Message;
using platform::MessageType;

namespace {

// Pages of the language and location dialog are shown here with a file as input, so each Show
// prints the page and posts Next by itself. The fixture creates the view through ConsoleUi and
// labels its controls; the tests then hide controls or fill the drop-down lists, and compare the
// entire output file and the messages taken from the virtual loop. List entries are kept sorted as
// they are added, so an index is good only until the next insertion.
class ConsoleLanguageLocationViewTest : public ::testing::Test {
 protected:
  ConsoleLanguageLocationViewTest() {
    // Window 7 is never registered with the loop; the tests take the messages off the queue
    // themselves and only compare the id.
    view = ui.CreateDialog(platform::kLanguageLocationDialog, 7, loop);
    view->SetTitle("Corvane Printer Update");
    view->SetControlText(1, "&Next >");
    view->SetControlText(2, "&Cancel");
    view->SetControlText(1025, "< &Back");
    view->SetControlText(1006, "First text.");
    view->SetControlText(1021, "Second text.");
    view->SetControlText(1016, "Language:");
    view->SetControlText(1017, "Location:");
  }
  // The next message the view posted.
  Message Posted() { return loop.GetMessage(); }

  File out{std::tmpfile()};
  File in{std::tmpfile()};
  platform::VirtualMessageLoop loop;
  platform::ConsoleUi ui{out.get(), in.get()};
  std::unique_ptr<platform::DialogView> view;
};

TEST_F(ConsoleLanguageLocationViewTest, FirmwarePageImpliesNext) {
  // Hides both lists and their labels, so the page shrinks to its two texts and the button.
  for (int control : {1010, 1011, 1016, 1017}) view->ShowControl(control, false);
  view->EnableControl(1025, false);
  view->Show();
  const Message next = Posted();
  EXPECT_EQ(next.type, MessageType::Command);
  EXPECT_EQ(next.window, 7u);
  EXPECT_EQ(next.id, 1u);
  EXPECT_EQ(Contents(out.get()), "[Corvane Printer Update]\n  First text.\n  Second text.\n  [ Next > ]\n");
}

TEST_F(ConsoleLanguageLocationViewTest, ListPageShowsSortedEntriesAndKeepsTheSelection) {
  EXPECT_EQ(view->AddDropDownEntry(1010, "French"), 0);
  // The result is the sorted position: "English" goes in before "French", which moves from 0 to 1.
  EXPECT_EQ(view->AddDropDownEntry(1010, "English"), 0);
  view->SelectDropDownEntry(1010, 1);  // French
  EXPECT_EQ(view->AddDropDownEntry(1010, "Chinese (Simplified)"), 0);
  // The selection follows the entry, not the index: adding "Chinese (Simplified)" at 0 pushes
  // French from 1 to 2.
  EXPECT_EQ(view->SelectedDropDownEntry(1010), 2);  // still French
  EXPECT_EQ(view->DropDownEntryText(1010, 2), "French");
  EXPECT_EQ(view->DropDownEntryText(1010, 3), "");
  EXPECT_EQ(view->DropDownEntryCount(1011), 0);
  view->SelectDropDownEntry(1011, 0);  // out of range: none
  EXPECT_EQ(view->SelectedDropDownEntry(1011), -1);
  view->Show();
  EXPECT_EQ(Posted().id, 1u);
  EXPECT_EQ(view->SelectedDropDownEntry(1010), 2);
  // Entries are numbered from 1 on the screen, so index 2 shows as 3, and the star marks the
  // selection. Back and Cancel have labels too, but only the implied button is printed.
  EXPECT_EQ(Contents(out.get()),
            "[Corvane Printer Update]\n  First text.\n  Second text.\n"
            "  Language:\n      1  Chinese (Simplified)\n      2  English\n     *3  French\n"
            "  Location:\n      (no entries)\n"
            "  [ Next > ]\n");
}

TEST_F(ConsoleLanguageLocationViewTest, RedrawOnlyOnceShownAndNotWhenHidden) {
  // Before Show a Redraw must print nothing, or half-prepared pages would reach the console.
  view->Redraw();
  EXPECT_EQ(Contents(out.get()), "");
  view->Show();
  view->Hide();
  view->Redraw();
  EXPECT_EQ(Posted().id, 1u);
  // A Next posted by the Redraw of the hidden view would come out before this Quit.
  loop.PostMessage(Message{MessageType::Quit});
  EXPECT_EQ(Posted().type, MessageType::Quit);  // no second Next
}

TEST(ConsoleButtonLabelTest, AccessKeyMarksGo) {
  EXPECT_EQ(ConsoleLanguageLocationView::ButtonLabel("&Next >"), "Next >");
  EXPECT_EQ(ConsoleLanguageLocationView::ButtonLabel("< &Back"), "< Back");
  // A doubled ampersand stands for one real "&", while a single one before a letter is dropped.
  EXPECT_EQ(ConsoleLanguageLocationView::ButtonLabel("Fish && &Chips"), "Fish & Chips");
  // With no character after it, the ampersand marks no key and stays.
  EXPECT_EQ(ConsoleLanguageLocationView::ButtonLabel("End&"), "End&");
}

}  // namespace
