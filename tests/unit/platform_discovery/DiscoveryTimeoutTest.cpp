#include "libraries/raredavurir01/DiscoveryTimeout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sdi {
namespace {

struct TimeoutCase {
  const char* name;
  std::optional<std::string> text;
  long long milliseconds;
};

class DiscoveryTimeoutText : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(DiscoveryTimeoutText, GivesTheWait) {
  const auto& text = GetParam().text;
  // A nullopt case reaches the function as a null pointer, which keeps it apart from the case of
  // an empty text.
  EXPECT_EQ(DiscoveryTimeout(text ? text->c_str() : nullptr).count(), GetParam().milliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DiscoveryTimeoutText,
    ::testing::Values(TimeoutCase{"Unset", std::nullopt, 3000}, TimeoutCase{"Empty", "", 3000},
                      TimeoutCase{"Zero", "0", 0}, TimeoutCase{"Milliseconds250", "250", 250},
                      TimeoutCase{"Highest", "60000", 60000}, TimeoutCase{"AboveTheHighest", "60001", 3000},
                      TimeoutCase{"Negative", "-1", 3000}, TimeoutCase{"PlusSign", "+5", 3000},
                      TimeoutCase{"LeadingBlank", " 5", 3000}, TimeoutCase{"TrailingBlank", "5 ", 3000},
                      TimeoutCase{"WithAUnit", "12ms", 3000},
                      TimeoutCase{"TooLargeForAnyInteger", "99999999999999999999999", 3000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sdi
