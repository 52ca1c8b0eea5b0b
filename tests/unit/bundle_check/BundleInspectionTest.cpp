/*
 * Checks the inspection of the bundle container: three text lines, three 4-byte words, the padded
 * data and a 4-byte checksum. Well-formed bundles of several sizes must pass with the expected
 * counts. The fault cases start from a good bundle, damage one thing through a small helper, and
 * expect exactly the faults that follow from it. Input that does not begin like a bundle is a
 * separate outcome, with no faults listed at all.
 */
#include "tools/bundle-check/BundleInspection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/printer-sim/TestBundle.h"

namespace {

using bundle_check::BundleFault;
using bundle_check::InspectBundle;
using test_support::Bytes;
using test_support::BytesOf;
using test_support::MakeBundle;

// The three header lines take 46, 39 and 10 bytes with their newlines, which puts the word count
// at 95. The flash word follows at 99 and the reserved word at 103, so the data starts at 107.
constexpr std::size_t kWordCountOffset = 95;
constexpr std::size_t kDataOffset = 107;

TEST(BundleInspectionTest, FiveAndSixBytesMakeA123ByteBundleWithOnePaddingByte) {
  const Bytes bundle = MakeBundle(BytesOf("LOC01"), BytesOf("FW0001"));
  // 107 bytes before the data, 5 + 6 = 11 data bytes, 1 padding byte and 4 checksum bytes make
  // 123.
  ASSERT_EQ(bundle.size(), 123u);
  ASSERT_EQ(bundle[118], 0);  // the byte before the checksum

  const auto result = InspectBundle(bundle, {.expectedServiceMode = "KRYNDOLAX"});
  EXPECT_TRUE(result.IsValid()) << result.FaultList();
  EXPECT_EQ(result.headerLines[0], "\x1b%-12345X@PJL DEFAULT SERVICEMODE = KRYNDOLAX");
  EXPECT_EQ(result.headerLines[1], "@PJL DEFAULT FLASHSYS =ONBOARDFLASHSYS");
  EXPECT_EQ(result.headerLines[2], "\x1b%-12345X");
  EXPECT_EQ(result.serviceModeValue, "KRYNDOLAX");
  EXPECT_EQ(result.dataOffset, kDataOffset);
  EXPECT_EQ(result.dataWordCount, 3u);
  EXPECT_EQ(result.flashWord, 0x8000u);
  EXPECT_EQ(result.reservedWord, 0u);
  EXPECT_EQ(result.dataSize, 12u);
  EXPECT_EQ(result.paddingCount, 1u);
  EXPECT_EQ(result.totalSize, 123u);
  EXPECT_EQ(result.computedChecksum, result.storedChecksum);
}

struct SizeCase {
  const char* name;
  std::string localization;
  std::string firmware;
  std::size_t expectedWords;
  std::size_t expectedPadding;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

class BundleSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(BundleSizeTest, WellFormedBundleHasNoFault) {
  const SizeCase& c = GetParam();
  const Bytes bundle = MakeBundle(BytesOf(c.localization), BytesOf(c.firmware));
  const auto result = InspectBundle(bundle);
  EXPECT_TRUE(result.IsValid()) << result.FaultList();
  EXPECT_EQ(result.dataWordCount, c.expectedWords);
  EXPECT_EQ(result.paddingCount, c.expectedPadding);
  // 107 bytes before the data and 4 for the checksum are fixed, so two empty files still make a
  // valid bundle of 111 bytes.
  EXPECT_EQ(result.totalSize, 111 + 4 * c.expectedWords);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BundleSizeTest,
                         testing::Values(SizeCase{"already_whole_words", "LOC1", "FIRMWARE", 3, 0},
                                         SizeCase{"empty_localization", "", "FIRMWARE1", 3, 3},
                                         SizeCase{"both_empty", "", "", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sum held or compared as a signed 32-bit number would turn negative here. The total stays below
// 2^32, so wrapping plays no part in this test.
TEST(BundleInspectionTest, ChecksumAboveTwoToTheThirtyOneIsValid) {
  // 8.5 million bytes of 0xFF sum to about 2.17e9, above 2^31.
  const Bytes firmware(8'500'000, 0xFF);
  const Bytes bundle = MakeBundle(BytesOf("LOC"), firmware);
  const auto result = InspectBundle(bundle);
  EXPECT_TRUE(result.IsValid()) << result.FaultList();
  EXPECT_GT(result.storedChecksum, 0x80000000u);
  EXPECT_EQ(result.storedChecksum, result.computedChecksum);
}

TEST(BundleInspectionTest, OtherFilesAreNotBundles) {
  for (const char* text : {"", "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\n", "plain text", "\x1b%-12345X@PJL DEFAULT"}) {
    const auto result = InspectBundle(BytesOf(text));
    EXPECT_FALSE(result.isBundle) << text;
    // IsValid is false although the fault list is empty, so an empty list alone does not mean a
    // good bundle; isBundle has to be looked at too.
    EXPECT_FALSE(result.IsValid());
    EXPECT_TRUE(result.faults.empty());
  }
}

struct FaultCase {
  const char* name;
  // A function rather than ready bytes, so that each damaged bundle is built when its own test
  // runs.
  std::function<Bytes()> make;
  std::vector<BundleFault> expected;
  bool headerRight;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

Bytes Sample() {
  return MakeBundle(BytesOf("LOC01"), BytesOf("FW0001"));
}

// Goes through a string to use its find and replace, and changes the first match only. The text in
// "from" must occur in the sample, or replace throws for a position past the end. A replacement of
// another length shifts all that follows, yet only the line's own faults are expected, so the
// words must be located from the actual end of the lines.
Bytes Replaced(std::string_view from, std::string_view to) {
  Bytes bundle = Sample();
  std::string text(bundle.begin(), bundle.end());
  text.replace(text.find(from), from.size(), to);
  return Bytes(text.begin(), text.end());
}

// The checksum is left as it was; the cases that use this expect only the fault of the changed
// word.
Bytes WithWord(std::size_t offset, std::uint32_t value) {
  Bytes bundle = Sample();
  test_support::PutWord(bundle, offset, value);
  return bundle;
}

// Leaves 11 data bytes, which is no whole number of words. The removed byte is zero, so the byte
// sum stays the same and no checksum fault joins the alignment fault.
Bytes WithoutPadding() {
  Bytes bundle = Sample();
  bundle.erase(bundle.begin() + 118);  // the one padding byte
  return bundle;
}

// Size 60 ends inside the second header line and 100 inside the flash word, after the header lines
// are complete. That is why only the second counts as having a right header.
Bytes Truncated(std::size_t size) {
  Bytes bundle = Sample();
  bundle.resize(size);
  return bundle;
}

Bytes WithDataByteChanged() {
  Bytes bundle = Sample();
  // Flipping the lowest bit turns "L" (0x4C) into 0x4D, so the computed sum is one higher than the
  // stored one.
  bundle[kDataOffset] ^= 0x01;
  return bundle;
}

class BundleFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(BundleFaultTest, FindsExactlyTheFault) {
  const FaultCase& c = GetParam();
  const auto result = InspectBundle(c.make(), {.expectedServiceMode = "KRYNDOLAX"});
  EXPECT_TRUE(result.isBundle);
  EXPECT_FALSE(result.IsValid());
  EXPECT_EQ(result.faults, c.expected) << result.FaultList();
  EXPECT_EQ(result.HeaderIsRight(), c.headerRight);
}

// A different service mode value is still a well-formed line, so the header stays right and only
// the mismatch is reported. When the line's form is broken, the mismatch is reported as well, even
// if the value itself is the expected one. The big-endian cases hold 3 and 0x8000 with their four
// bytes reversed.
INSTANTIATE_TEST_SUITE_P(
    Faults, BundleFaultTest,
    testing::Values(
        FaultCase{"service_mode_other_value", [] { return MakeBundle(BytesOf("L"), BytesOf("F"), "QUALMIREX"); },
                  {BundleFault::kServiceModeMismatch}, true},
        FaultCase{"service_mode_lower_case", [] { return MakeBundle(BytesOf("L"), BytesOf("F"), "kryndolax"); },
                  {BundleFault::kServiceModeLineMalformed, BundleFault::kServiceModeMismatch}, false},
        FaultCase{"service_mode_without_blanks", [] { return Replaced("SERVICEMODE = ", "SERVICEMODE="); },
                  {BundleFault::kServiceModeLineMalformed, BundleFault::kServiceModeMismatch}, false},
        FaultCase{"flashsys_with_blank", [] { return Replaced("FLASHSYS =ONBOARD", "FLASHSYS = ONBOARD"); },
                  {BundleFault::kFlashSysLineWrong}, false},
        FaultCase{"exit_line_with_cr", [] { return Replaced("\x1b%-12345X\n", "\x1b%-12345X\r\n"); },
                  {BundleFault::kExitLineWrong}, false},
        FaultCase{"word_count_without_padding", [] { return WithWord(kWordCountOffset, 2); },
                  {BundleFault::kWordCountMismatch}, true},
        FaultCase{"word_count_big_endian", [] { return WithWord(kWordCountOffset, 0x03000000); },
                  {BundleFault::kWordCountMismatch}, true},
        FaultCase{"flash_word_big_endian", [] { return WithWord(99, 0x00800000); },
                  {BundleFault::kFlashWordWrong}, true},
        FaultCase{"reserved_word_set", [] { return WithWord(103, 1); }, {BundleFault::kReservedWordNotZero}, true},
        FaultCase{"padding_missing", WithoutPadding, {BundleFault::kDataNotWordAligned}, true},
        FaultCase{"checksum_wrong", WithDataByteChanged, {BundleFault::kChecksumMismatch}, true},
        FaultCase{"ends_inside_header", [] { return Truncated(60); }, {BundleFault::kTruncated}, false},
        FaultCase{"ends_inside_words", [] { return Truncated(100); }, {BundleFault::kTruncated}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
