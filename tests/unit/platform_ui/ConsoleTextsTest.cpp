// The console's own texts: English by default, a library's translation by
// key when it has one, the values in the places the language put them.
#include <gtest/gtest.h>

#include "platform/ui/ConsoleCatalogue.h"
#include "platform/ui/ConsoleTexts.h"

namespace {

TEST(ConsoleTextsTest, EnglishUnlessTranslated) {
  platform::ConsoleTexts texts;
  EXPECT_EQ(texts.Text("select.checking"), "Checking the printer...");
  EXPECT_EQ(texts.Text("select.ask", {"Next >", "Cancel"}), "Printer number and Enter for Next >, c for Cancel, ? for help: ");
  texts.Use({{"select.checking", "Drucker wird geprüft..."}, {"box.warning", ""}});
  EXPECT_EQ(texts.Text("select.checking"), "Drucker wird geprüft...");
  EXPECT_EQ(texts.Text("box.warning"), "(warning)");  // an empty translation is none
  EXPECT_EQ(texts.Text("lists.empty"), "(empty)");
  EXPECT_EQ(texts.Text("no.such.key"), "");
}

TEST(ConsoleTextsTest, ValuesGoWhereTheTextPutsThem) {
  EXPECT_EQ(platform::FillConsolePlaceholders("{2} vor {1}", {"a", "b"}), "b vor a");
  EXPECT_EQ(platform::FillConsolePlaceholders("{1}{1} {3} {x} {", {"a"}), "aa {3} {x} {");
  EXPECT_EQ(platform::FillConsolePlaceholders("{1}", {"{2}", "b"}), "{2}");  // values are not read again
}

TEST(ConsoleTextsTest, TheCatalogueIsSortedAndHasContexts) {
  const auto& entries = platform::ConsoleCatalogue();
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(std::string(entries[i - 1].key), entries[i].key);
  EXPECT_EQ(platform::ConsoleContext("select.ask"), "console:select.ask");
  EXPECT_EQ(platform::ConsoleKeyOfContext("console:select.ask"), "select.ask");
  EXPECT_EQ(platform::ConsoleKeyOfContext("221"), "");
}

}  // namespace
