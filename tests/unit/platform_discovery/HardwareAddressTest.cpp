#include "libraries/raredavurir01/HardwareAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace sdi {
namespace {

const HardwareAddress kExpected{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xef};

struct AddressText {
  const char* name;
  std::string text;
};

std::string NameOf(const ::testing::TestParamInfo<AddressText>& info) { return info.param.name; }

class AcceptedHardwareAddress : public ::testing::TestWithParam<AddressText> {};

TEST_P(AcceptedHardwareAddress, GivesTheSixBytes) {
  const auto address = ParseHardwareAddress(GetParam().text);
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(*address, kExpected);
}

INSTANTIATE_TEST_SUITE_P(PortMonitorForms, AcceptedHardwareAddress,
                         ::testing::Values(AddressText{"BareLowerCase", "001a2b3c4def"},
                                           AddressText{"BareUpperCase", "001A2B3C4DEF"},
                                           AddressText{"BareMixedCase", "001a2B3c4DeF"},
                                           AddressText{"ColonsLowerCase", "00:1a:2b:3c:4d:ef"},
                                           AddressText{"ColonsUpperCase", "00:1A:2B:3C:4D:EF"},
                                           AddressText{"HyphensLowerCase", "00-1a-2b-3c-4d-ef"},
                                           AddressText{"HyphensUpperCase", "00-1A-2B-3C-4D-EF"}),
                         NameOf);

class RefusedHardwareAddress : public ::testing::TestWithParam<AddressText> {};

TEST_P(RefusedHardwareAddress, IsRefused) { EXPECT_FALSE(ParseHardwareAddress(GetParam().text).has_value()); }

INSTANTIATE_TEST_SUITE_P(
    OtherTexts, RefusedHardwareAddress,
    ::testing::Values(AddressText{"Empty", ""}, AddressText{"ElevenDigits", "001a2b3c4de"},
                      AddressText{"ThirteenDigits", "001a2b3c4def0"}, AddressText{"NotAHexDigit", "001a2b3c4deg"},
                      AddressText{"FiveGroups", "00:1a:2b:3c:4d"}, AddressText{"SevenGroups", "00:1a:2b:3c:4d:ef:01"},
                      AddressText{"MixedSeparators", "00:1a-2b:3c:4d:ef"},
                      AddressText{"Dots", "00.1a.2b.3c.4d.ef"}, AddressText{"DottedGroupsOfFour", "001a.2b3c.4def"},
                      AddressText{"ShortGroupAndTrailingColon", "0:1a:2b:3c:4d:ef:"},
                      AddressText{"LeadingBlank", " 001a2b3c4def"}, AddressText{"TrailingBlank", "001a2b3c4def "},
                      AddressText{"BlankInAGroup", "00:1a:2b:3c:4d:e f"},
                      AddressText{"PlusSign", "+0:1a:2b:3c:4d:ef"}, AddressText{"HexPrefix", "0x1a2b3c4def"},
                      AddressText{"EmbeddedNul", std::string("001a2b\0" "3c4def", 13)},
                      AddressText{"DoubleColon", "00::1a:2b:3c:4d:e"}),
    NameOf);

}  // namespace
}  // namespace sdi
