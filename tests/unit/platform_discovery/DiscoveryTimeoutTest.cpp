#include "libraries/raredavurir01/DiscoveryTimeout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sdi {
namespace {

struct TimeoutCase {
  std::optional<std::string> text;
  long long milliseconds;
};

class DiscoveryTimeoutText : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(DiscoveryTimeoutText, GivesTheWait) {
  const auto& text = GetParam().text;
  EXPECT_EQ(DiscoveryTimeout(text ? text->c_str() : nullptr).count(), GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DiscoveryTimeoutText,
    ::testing::Values(TimeoutCase{std::nullopt, 3000}, TimeoutCase{"", 3000}, TimeoutCase{"0", 0},
                      TimeoutCase{"250", 250}, TimeoutCase{"60000", 60000}, TimeoutCase{"60001", 3000},
                      TimeoutCase{"-1", 3000}, TimeoutCase{"+5", 3000}, TimeoutCase{" 5", 3000},
                      TimeoutCase{"5 ", 3000}, TimeoutCase{"12ms", 3000},
                      TimeoutCase{"99999999999999999999999", 3000}));

}  // namespace
}  // namespace sdi
