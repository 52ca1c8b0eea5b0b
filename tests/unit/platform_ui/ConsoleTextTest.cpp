// Texts on the console: indented, and broken at word boundaries (or between
// wide East Asian characters) to the terminal's width; whole when the
// output is no terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
      // No line begins with "(" of a key or with closing punctuation, none
      // ends with an opening bracket.
      {"次へキャンセル(C)", 12, "  次へキャン\n  セル(C)"},
      {"表示されます「Downloading」", 17, "  表示されます\n  「Downloading」"},
      {"一二三四五。六七", 12, "  一二三四\n  五。六七"},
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

// Lists laid out in columns as wide as the terminal allows, down first.
struct ColumnsCase {
  const char* name;
  std::vector<std::string> cells;
  std::size_t width;
  std::vector<std::string> lines;
};

void PrintTo(const ColumnsCase& c, std::ostream* out) { *out << c.name; }

class CellsInColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(CellsInColumnsTest, Layout) {
  EXPECT_EQ(platform::CellsInColumns(GetParam().cells, GetParam().width), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CellsInColumnsTest,
    ::testing::Values(
        ColumnsCase{"NoTerminalOneALine", {"a", "b", "c"}, 0, {"  a", "  b", "  c"}},
        ColumnsCase{"DownThenAcross", {"one", "two", "three", "four", "five"}, 20,
                    {"  one  three  five", "  two  four"}},
        ColumnsCase{"FewerColumnsWhenNarrower", {"one", "two", "three", "four", "five"}, 16,
                    {"  one    four", "  two    five", "  three"}},
        ColumnsCase{"AllInOneLine", {"1", "2", "3"}, 80, {"  1  2  3"}},
        ColumnsCase{"TooNarrowForTwo", {"a long cell", "another one"}, 20, {"  a long cell", "  another one"}},
        ColumnsCase{"WideCharactersCountTwice", {"英語", "日本語", "ab", "cd"}, 16, {"  英語    ab", "  日本語  cd"}},
        ColumnsCase{"Empty", {}, 80, {}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

TEST(ConsoleTextTest, ScreenColumns) {
  EXPECT_EQ(platform::ScreenColumns("Brivora"), 7u);
  EXPECT_EQ(platform::ScreenColumns("Bürodrucker"), 11u);
  EXPECT_EQ(platform::ScreenColumns("日本語"), 6u);
  EXPECT_EQ(platform::ScreenColumns("e\xCC\x81"), 1u);  // e and a combining acute accent
  EXPECT_EQ(platform::PaddedToColumns("日本", 6), "日本  ");
}

TEST(ConsoleTextTest, QuestionsKeepTheirLastBlankWithinTheWidth) {
  EXPECT_EQ(platform::ConsolePrompt("Number: ", 0), "  Number: ");
  EXPECT_EQ(platform::ConsolePrompt("Printer number and Enter: ", 20), "  Printer number\n  and Enter: ");
}

}  // namespace
