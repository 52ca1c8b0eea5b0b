// Texts on the console: indented, and broken at word boundaries (or between
// wide East Asian characters) to the terminal's width; whole when the
// output is no terminal.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ui/ConsoleText.h"

namespace {

using platform::IndentedConsoleText;

TEST(ConsoleTextTest, BrokenToTheWidth) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string shown;
  };
  const Case cases[] = {
      {"one two three", 0, "  one two three"},
      {"a\r\nb\n", 0, "  a\n  b\n  "},
      {"one two three four", 12, "  one two\n  three four"},
      {"one two three four", 14, "  one two\n  three four"},
      {"one  two", 7, "  one  two"},  // room is never under eight columns
      {"averyveryverylongword x", 12, "  averyveryv\n  erylongwor\n  d x"},
      {"one\n\ntwo three four five", 12, "  one\n  \n  two three\n  four five"},
      // Wide characters, two columns each, break anywhere between them.
      {"この処理には通常約分かかります", 12, "  この処理に\n  は通常約分\n  かかります"},
      {"Druckeraktualisierung läuft jetzt", 14, "  Druckeraktua\n  lisierung\n  läuft jetzt"},
      {"ab\xff\xfe cd", 0, "  ab\xff\xfe cd"},
  };
  for (const Case& c : cases) EXPECT_EQ(IndentedConsoleText(c.text, c.width), c.shown) << c.text << " / " << c.width;
}

TEST(ConsoleTextTest, NoWidthWithoutATerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(platform::TerminalWidth(file), 0u);
  std::fclose(file);
  EXPECT_EQ(platform::TerminalWidth(nullptr), 0u);
}

}  // namespace
