/*
 * Checks what is found inside the data of a bundle: a localization file, then the firmware, then
 * the firmware's datecode. Each test builds a bundle in memory and passes it through Contents,
 * which first inspects the container and then hands that result to the content inspection. The
 * container is well formed in each test, so the faults compared here come from the contents alone.
 */
#include "tools/bundle-check/BundleContents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/printer-sim/TestBundle.h"

namespace {

using bundle_check::InspectBundle;
using bundle_check::InspectBundleContents;
using test_support::Bytes;
using test_support::BytesOf;
using test_support::MakeBundle;
using test_support::MakeLocalization;

constexpr std::size_t kDataOffset = 107;
const std::string kFirmware = "\x1b%-12345X@PJL\r\n@PJL COMMENT DATECODE=20260101\r\nFIRMWARE-DATA";

// The container check uses EXPECT because an ASSERT macro cannot be used in a function that
// returns a value; a broken container is reported and the inspection still runs.
bundle_check::BundleContents Contents(const Bytes& bundle) {
  const auto inspection = InspectBundle(bundle);
  EXPECT_TRUE(inspection.IsValid()) << inspection.FaultList();
  return InspectBundleContents(bundle, inspection);
}

TEST(BundleContentsTest, LocalizationThenFirmwareAreFoundWithTheDatecode) {
  const Bytes localization = MakeLocalization("fr,de", 33);
  const Bytes bundle = MakeBundle(localization, BytesOf(kFirmware));
  const auto contents = Contents(bundle);
  EXPECT_TRUE(contents.IsValid()) << contents.FaultList();
  EXPECT_EQ(contents.localization.languages, (std::vector<std::string>{"fr", "de"}));
  EXPECT_EQ(contents.localizationOffset, kDataOffset);
  EXPECT_EQ(contents.firmwareOffset, kDataOffset + localization.size());
  // The outer % 4 turns a full 4 into 0: a total of 110 bytes needs 2 padding bytes, one of 112
  // needs none. The firmware is taken to run to the end of the data, so its size includes the
  // padding.
  const std::size_t padding = (4 - (localization.size() + kFirmware.size()) % 4) % 4;
  EXPECT_EQ(contents.firmwareSize, kFirmware.size() + padding);
  EXPECT_EQ(contents.datecode, "20260101");
}

struct ContentCase {
  const char* name;
  Bytes localization;
  Bytes firmware;
  const char* faults;
};

// googletest calls this to describe a parameter; without it the struct would be printed as raw
// bytes.
void PrintTo(const ContentCase& c, std::ostream* out) {
  *out << c.name;
}

class BundleContentFaultTest : public testing::TestWithParam<ContentCase> {};

TEST_P(BundleContentFaultTest, IsFound) {
  const ContentCase& c = GetParam();
  const auto contents = Contents(MakeBundle(c.localization, c.firmware));
  EXPECT_EQ(contents.FaultList(), c.faults);
  // Several cases carry a firmware with a good datecode line, yet none is reported when the
  // localization before it is absent, misplaced or faulty.
  EXPECT_FALSE(contents.datecode);
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, BundleContentFaultTest,
    testing::Values(
        // The two files swapped, as a bundle built the wrong way round carries them.
        ContentCase{"firmware_first", BytesOf(kFirmware), MakeLocalization("fr"), "localization-after-firmware"},
        ContentCase{"no_localization", BytesOf("LOC01"), BytesOf(kFirmware), "no-localization"},
        ContentCase{"empty_localization", {}, BytesOf(kFirmware), "no-localization"},
        ContentCase{"localization_header_wrong", MakeLocalization("fr,"), BytesOf(kFirmware),
                    "localization,localization-languages"},
        ContentCase{"no_firmware", MakeLocalization("fr"), {}, "no-firmware"},
        ContentCase{"firmware_without_datecode", MakeLocalization("fr"), BytesOf("FW0001"), "no-datecode"},
        ContentCase{"datecode_not_digits", MakeLocalization("fr"), BytesOf("@PJL COMMENT DATECODE=2026O1O1\n"),
                    "datecode-not-a-number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BundleContentsTest, LocalizationLengthPastTheDataIsAFault) {
  Bytes localization = MakeLocalization("fr", 8);
  // The length word follows 7 leading bytes and the 3 bytes of "fr" with its zero end, hence
  // offset 10. It is changed before MakeBundle runs, so the container around it still passes.
  test_support::PutWord(localization, 10, 5000);
  const auto contents = Contents(MakeBundle(localization, BytesOf(kFirmware)));
  EXPECT_EQ(contents.FaultList(), "localization,localization-length");
}

}  // namespace
