/*
 * Runs the manifest text readers over tables of input and expected result. The list cases append
 * to a vector that already holds an entry, so a reader that clears its target fails too. The
 * number cases ask for a locale with a decimal comma and put the earlier one back at the end.
 */
#include "xml/ManifestValues.h"

#include <clocale>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(ManifestValuesTest, CommaLists) {
  struct Case {
    std::string value;
    std::vector<std::string> items;
  };
  // Nothing at all between commas is dropped, but a piece made of blanks counts and is trimmed to
  // an empty string: "A,,B" gives two items, "A, ,B" three.
  const Case cases[] = {
      {"A, B", {"A", "B"}},
      {"  Brivora 500 series ,Brivora 520 series\t", {"Brivora 500 series", "Brivora 520 series"}},
      {"A,,B", {"A", "B"}},
      {",A,", {"A"}},
      {"A, ,B", {"A", "", "B"}},
      {"", {}},
      {",,,", {}},
      {" ", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> list{"kept"};
    AppendCommaList(c.value, list);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(list, expected) << "[" << c.value << "]";
  }
}

TEST(ManifestValuesTest, NumbersAreDecimalWhateverTheLocale) {
  // A locale with a decimal comma must change nothing.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the string behind the pointer.
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

  struct Case {
    std::string text;
    int32_t asInt;
    uint32_t asUnsigned;
  };
  // The leading decimal number counts, its fraction is cut toward zero and values out of range
  // clamp: "-90.9" gives -90 signed and 0 unsigned.
  const Case cases[] = {
      {"90.9", 90, 90},
      {"abc", 0, 0},
      {"", 0, 0},
      {"  42", 42, 42},
      {"+7", 7, 7},
      {"-90.9", -90, 0},
      {"1e3", 1000, 1000},
      {"2.5E1x", 25, 25},
      {"1e", 1, 1},
      {"12abc", 12, 12},
      {"90,9", 90, 90},
      {".5e1", 5, 5},
      {"0x1A", 0, 0},
      {"inf", 0, 0},
      {"nan", 0, 0},
      {"99999999999", std::numeric_limits<int32_t>::max(), 4294967295u},
      {"-99999999999", std::numeric_limits<int32_t>::min(), 0},
      {"1e999", std::numeric_limits<int32_t>::max(), 4294967295u},
      {"1e-999", 0, 0},
      {"4294967296", std::numeric_limits<int32_t>::max(), 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInt32(c.text), c.asInt) << c.text;
    EXPECT_EQ(ReadUInt32(c.text), c.asUnsigned) << c.text;
  }
  EXPECT_DOUBLE_EQ(ReadDecimal("2.5"), 2.5);
  EXPECT_EQ(TruncateToInt32(ReadDecimal("2.5") * 60), 150);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
