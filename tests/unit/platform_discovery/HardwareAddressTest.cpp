#include "libraries/raredavurir01/HardwareAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace sdi {
namespace {

const HardwareAddress kExpected{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xef};

class AcceptedHardwareAddress : public ::testing::TestWithParam<std::string> {};

TEST_P(AcceptedHardwareAddress, GivesTheSixBytes) {
  const auto address = ParseHardwareAddress(GetParam());
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(*address, kExpected);
}

INSTANTIATE_TEST_SUITE_P(PortMonitorForms, AcceptedHardwareAddress,
                         ::testing::Values("001a2b3c4def", "001A2B3C4DEF", "001a2B3c4DeF", "00:1a:2b:3c:4d:ef",
                                           "00:1A:2B:3C:4D:EF", "00-1a-2b-3c-4d-ef", "00-1A-2B-3C-4D-EF"));

class RefusedHardwareAddress : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedHardwareAddress, IsRefused) { EXPECT_FALSE(ParseHardwareAddress(GetParam()).has_value()); }

INSTANTIATE_TEST_SUITE_P(
    OtherTexts, RefusedHardwareAddress,
    ::testing::Values("", "001a2b3c4de", "001a2b3c4def0", "001a2b3c4deg", "00:1a:2b:3c:4d", "00:1a:2b:3c:4d:ef:01",
                      "00:1a-2b:3c:4d:ef", "00.1a.2b.3c.4d.ef", "001a.2b3c.4def", "0:1a:2b:3c:4d:ef:",
                      " 001a2b3c4def", "001a2b3c4def ", "00:1a:2b:3c:4d:e f", "+0:1a:2b:3c:4d:ef",
                      "0x1a2b3c4def", std::string("001a2b\0" "3c4def", 13), "00::1a:2b:3c:4d:e"));

}  // namespace
}  // namespace sdi
