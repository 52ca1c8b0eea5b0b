/*
 * Checks the inspection of a localization file: a signature, a version byte, a comma-separated
 * language list ended by a zero byte, and a 4-byte length covering the whole file. Good files give
 * their languages and length, and damaged ones give a named fault. Bytes without the signature are
 * reported as no localization, with no fault. Placement decides whether more data may follow the
 * declared length.
 */
#include "tools/bundle-check/LocalizationFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/printer-sim/TestBundle.h"

namespace {

using bundle_check::InspectLocalization;
using bundle_check::LocalizationFault;
using bundle_check::LocalizationPlacement;
using test_support::Bytes;
using test_support::BytesOf;
using test_support::MakeLocalization;

TEST(LocalizationFileTest, ReadsTheLanguagesAndTheLength) {
  const Bytes file = MakeLocalization("fr,de,it", 100);
  const auto result = InspectLocalization(file);
  EXPECT_TRUE(result.IsValid()) << result.FaultList();
  EXPECT_EQ(result.languages, (std::vector<std::string>{"fr", "de", "it"}));
  // Six signature bytes and the version make 7, "fr,de,it" with its zero end makes 9, and the
  // length word takes 4, so the header is 20 bytes.
  EXPECT_EQ(result.headerSize, 7u + 9u + 4u);
  EXPECT_EQ(result.declaredLength, file.size());
}

TEST(LocalizationFileTest, OtherBytesAreNoLocalization) {
  // "CVLOC" alone is not enough, because the signature includes the zero byte after it.
  for (const char* text : {"", "CVLO", "CVLOC", "@PJL COMMENT DATECODE=20260101", "cvloc"}) {
    const auto result = InspectLocalization(BytesOf(text));
    EXPECT_FALSE(result.isLocalization) << text;
    EXPECT_TRUE(result.faults.empty()) << text;
  }
}

TEST(LocalizationFileTest, AtTheStartOfDataTheFileMayBeFollowedByMore) {
  Bytes data = MakeLocalization("es", 10);
  const std::size_t length = data.size();
  data.insert(data.end(), 50, 'F');
  const auto result = InspectLocalization(data, LocalizationPlacement::kStartOfData);
  EXPECT_TRUE(result.IsValid()) << result.FaultList();
  EXPECT_EQ(result.declaredLength, length);
  // Without a placement the bytes are taken as a whole file, so the 50 extra ones contradict the
  // declared length.
  EXPECT_EQ(InspectLocalization(data).FaultList(), "localization-length");
}

struct FaultCase {
  const char* name;
  std::function<Bytes()> make;
  const char* faults;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

// Takes the bytes by value, so the change is made to a private copy, which is then returned.
Bytes Changed(Bytes bytes, const std::function<void(Bytes&)>& change) {
  change(bytes);
  return bytes;
}

class LocalizationFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(LocalizationFaultTest, IsFound) {
  const auto result = InspectLocalization(GetParam().make());
  EXPECT_TRUE(result.isLocalization);
  EXPECT_EQ(result.FaultList(), GetParam().faults);
}

// The raw cases give an explicit size because the text holds zero bytes that would otherwise end
// it. "\x01" and "fr" are separate literals since "f" is a hex digit and would be read as part of
// the escape. Size 9 stops before the list's zero end, and size 12 after two of the four length
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, LocalizationFaultTest,
    testing::Values(
        FaultCase{"signature_only", [] { return BytesOf(std::string_view("CVLOC\0", 6)); }, "localization-truncated"},
        FaultCase{"version_two", [] { return Changed(MakeLocalization("fr"), [](Bytes& b) { b[6] = 2; }); },
                  "localization-version"},
        FaultCase{"empty_language_list", [] { return MakeLocalization(""); }, "localization-languages"},
        FaultCase{"empty_item", [] { return MakeLocalization("fr,,de"); }, "localization-languages"},
        FaultCase{"trailing_comma", [] { return MakeLocalization("fr,"); }, "localization-languages"},
        FaultCase{"blank_in_code", [] { return MakeLocalization("fr, de"); }, "localization-languages"},
        FaultCase{"code_too_long", [] { return MakeLocalization("francais1"); }, "localization-languages"},
        FaultCase{"no_end_of_list", [] { return MakeLocalization(std::string(80, 'a')); }, "localization-languages"},
        FaultCase{"ends_inside_list", [] { return BytesOf(std::string_view("CVLOC\0\x01" "fr", 9)); },
                  "localization-truncated"},
        FaultCase{"ends_inside_length",
                  [] { return BytesOf(std::string_view("CVLOC\0\x01" "fr\0\x10\x00", 12)); },
                  "localization-truncated"},
        FaultCase{"cut_short", [] { return Changed(MakeLocalization("fr", 40), [](Bytes& b) { b.pop_back(); }); },
                  "localization-length"},
        FaultCase{"longer_than_said",
                  [] { return Changed(MakeLocalization("fr", 40), [](Bytes& b) { b.push_back(0); }); },
                  "localization-length"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalizationFileTest, LengthShorterThanTheHeaderDoesNotFitTheData) {
  Bytes data = MakeLocalization("fr", 40);
  // For "fr" the length word is at 7 + 3 = 10 and the header is 14 bytes long. A length of 5 would
  // end inside the header, so it is refused even where more data may follow.
  test_support::PutWord(data, 10, 5);
  EXPECT_EQ(InspectLocalization(data, LocalizationPlacement::kStartOfData).FaultList(), "localization-length");
}

TEST(LocalizationFileTest, SignatureIsFoundAfterOtherData) {
  Bytes data = BytesOf("firmware first ");
  const Bytes localization = MakeLocalization("fr");
  data.insert(data.end(), localization.begin(), localization.end());
  EXPECT_TRUE(bundle_check::ContainsLocalizationSignature(data, 0));
  // The text in front is 15 bytes long, so the signature starts at 15 and a search from 16 has
  // already passed it.
  EXPECT_FALSE(bundle_check::ContainsLocalizationSignature(data, 16));
  EXPECT_FALSE(bundle_check::ContainsLocalizationSignature(BytesOf("CVLOC"), 0));
}

}  // namespace
