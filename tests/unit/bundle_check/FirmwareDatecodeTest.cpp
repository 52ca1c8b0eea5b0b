/*
 * Checks how a datecode is found in the bytes of a firmware file. The first fitting line within
 * the line limit supplies its last eight characters, whatever they are. Whether those are a real
 * datecode is a separate question, answered by IsDatecode, so a caller needs both steps.
 */
#include "tools/bundle-check/FirmwareDatecode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/printer-sim/TestBundle.h"

namespace {

using bundle_check::FindDatecode;
using test_support::BytesOf;

struct DatecodeCase {
  const char* name;
  std::string text;
  // No value means that no line was taken, which is different from finding eight unusable
  // characters.
  std::optional<std::string> expected;
};

void PrintTo(const DatecodeCase& c, std::ostream* out) {
  *out << c.name;
}

class FirmwareDatecodeTest : public testing::TestWithParam<DatecodeCase> {};

TEST_P(FirmwareDatecodeTest, ReadsTheLastEightCharactersOfTheDatecodeLine) {
  EXPECT_EQ(FindDatecode(BytesOf(GetParam().text)), GetParam().expected);
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "@PJL COMMENT filler\n";
  }
  return text;
}

// "DATECODE=" and eight digits make 17 characters, and a line needs at least 18. Characters are
// counted, not bytes: with "é" at the end the same line has 18 bytes but is still refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, FirmwareDatecodeTest,
    testing::Values(
        DatecodeCase{"pjl_comment", "\x1b%-12345X@PJL\n@PJL COMMENT DATECODE=20260101\n\x01\x02", "20260101"},
        DatecodeCase{"crlf_line_end", "@PJL COMMENT DATECODE=20260101\r\nrest", "20260101"},
        DatecodeCase{"seventeen_characters_not_taken", "DATECODE=20260101\n", std::nullopt},
        DatecodeCase{"eighteen_characters_taken", "xDATECODE=20260101\n", "20260101"},
        DatecodeCase{"seventeen_characters_of_eighteen_bytes_not_taken", "DATECODE=2026010\u00e9\n", std::nullopt},
        DatecodeCase{"last_eight_characters", "xDATECODE=2026010\u00e9\n", "2026010\u00e9"},
        DatecodeCase{"last_line_without_end", "junk\n@PJL DATECODE=20251231", "20251231"},
        DatecodeCase{"trailing_blanks_kept", "@PJL COMMENT DATECODE=20260101  \n", "260101  "},
        DatecodeCase{"first_of_two", "@PJL COMMENT DATECODE=20260101\n@PJL COMMENT DATECODE=20270101\n",
                     "20260101"},
        DatecodeCase{"on_line_fifty", Lines(49) + "@PJL COMMENT DATECODE=20260101\n", "20260101"},
        DatecodeCase{"on_line_fifty_one", Lines(50) + "@PJL COMMENT DATECODE=20260101\n", std::nullopt},
        DatecodeCase{"none", "just a print file\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirmwareDatecodeTest, WithoutLineLimitSearchesTheWholeFile) {
  const auto bytes = BytesOf(Lines(80) + "@PJL COMMENT DATECODE=20260101\n");
  EXPECT_EQ(FindDatecode(bytes, 0), "20260101");
}

TEST(FirmwareDatecodeTest, DatecodeIsEightDigits) {
  EXPECT_TRUE(bundle_check::IsDatecode("20260101"));
  EXPECT_FALSE(bundle_check::IsDatecode("2026010"));
  EXPECT_FALSE(bundle_check::IsDatecode("2026-101"));
  // This is what the search returns for a line with two trailing blanks, so a found text can still
  // fail here.
  EXPECT_FALSE(bundle_check::IsDatecode("260101  "));
}

}  // namespace
