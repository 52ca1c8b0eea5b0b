// The name of a new queue, from the printer's model.
#include <gtest/gtest.h>

#include "setup/QueueCreator.h"

namespace setup {
namespace {

// Runs UniqueQueueName over a table of printer models and queue names already taken, and compares
// the name it returns. Each row becomes a test of its own, named by its first field.
struct NameCase {
  std::string name;
  std::string model;
  std::vector<std::string> existing;
  std::string queue;
};

class QueueNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(QueueNameTest, IsMadeFromTheModelAndUnique) {
  EXPECT_EQ(UniqueQueueName(GetParam().model, GetParam().existing), GetParam().queue);
}

// A run of unusable characters gives one underscore: " / " and " #" each shrink to "_". Taken
// names are compared without regard to case, so "brivora" blocks "Brivora" and numbering starts at
// 2.
INSTANTIATE_TEST_SUITE_P(
    Names, QueueNameTest,
    ::testing::Values(NameCase{"BlanksBecomeUnderscores", "Corvane Brivora 500 series", {}, "Corvane_Brivora_500_series"},
                      NameCase{"OtherCharactersToo", "Corvane / Brivora #5", {}, "Corvane_Brivora_5"},
                      NameCase{"TakenNameGetsANumber", "Brivora", {"brivora"}, "Brivora-2"},
                      NameCase{"NextFreeNumber", "Brivora", {"Brivora", "Brivora-2"}, "Brivora-3"},
                      NameCase{"NothingUsable", "///", {}, "printer"},
                      NameCase{"LongModel", std::string(150, 'x'), {}, std::string(100, 'x')}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace setup
